#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/headless.h"
#include "tools/record/gifwriter.h"
#include "tools/record/options.h"
#include "tools/record/outputfile.h"
#include "tools/record/pngwriter.h"
#include "tools/record/pointerpath.h"
#include "tools/record/run.h"
#include "tools/record/samefile.h"
#include "tools/record/tour.h"
#include "tools/record/trace.h"

namespace {

int complain(const std::string& message, int status) {
    std::fprintf(stderr, "verlet-toy-record: %s\n", message.c_str());
    return status;
}

// The whole file as text; false with error text naming it.
bool readfile(const std::string& path, std::string& text, std::string& error) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
    bool failed = std::ferror(in) != 0;
    int saved = errno;
    std::fclose(in);
    if (failed) {
        error = "cannot read " + path + ": " + std::strerror(saved);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    std::string error;
    if (!parseoptions(args, options, error)) return complain(error, 2);
    if (options.help) {
        std::fputs(usage(), stdout);
        return 0;
    }
#ifdef VERLET_NO_IMAGES
    // A build without the image libraries says so before any work is done or file touched.
    if (!options.gif.empty()) return complain("--gif is not available in this build", 2);
    if (!options.png.empty()) return complain("--png is not available in this build", 2);
#endif

    // Two outputs on one file would overwrite each other, and an output on the pointer file
    // would replace what the run was read from.
    std::vector<std::pair<const char*, std::string>> files = {{"--pointer", options.pointer},
                                                              {"--gif", options.gif},
                                                              {"--png", options.png},
                                                              {"--trace", options.trace}};
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = i + 1; j < files.size(); ++j)
            if (!files[i].second.empty() && !files[j].second.empty() &&
                samefile(files[i].second, files[j].second))
                return complain(std::string(files[i].first) + " " + files[i].second + " and " +
                                    files[j].first + " " + files[j].second + " are the same file",
                                2);

    PointerPath path;
    if (options.pointer.empty()) {
        path = tourpath(options.frames);
    } else {
        std::string text;
        if (!readfile(options.pointer, text, error)) return complain(error, 2);
        if (!parsepointerpath(text, path, error)) return complain(options.pointer + " " + error, 2);
    }

    // Every output's temporary exists before the run, so a path that cannot be written fails
    // now rather than after minutes of work.
    OutputFile gifout, pngout, traceout;
    if (!options.gif.empty() && !gifout.open(options.gif, error)) return complain(error, 2);
    if (!options.png.empty() && !pngout.open(options.png, error)) return complain(error, 2);
    if (!options.trace.empty() && !traceout.open(options.trace, error)) return complain(error, 2);

    GifWriter gif;
    if (!options.gif.empty() && !gif.begin(gifout.stream(), width, height, 2, error))
        return complain(error, 1);
    std::unique_ptr<TraceWriter> trace;
    if (!options.trace.empty()) trace = std::make_unique<TraceWriter>(traceout.stream());

    bool progress = isatty(STDERR_FILENO) && options.frames >= 100;
    bool gifok = true;
    // Browsers stretch delays under 2/100 s, so every other 10 ms frame is shown for 2/100 s.
    runscene(
        path, options.frames,
        [&](int f, const Framebuffer& picture) {
            if (!options.gif.empty() && gifok && f % 2 == 0) gifok = gif.add(picture, error);
        },
        [&](int f, const Circles& circles) {
            if (trace) trace->add(f, circles);
            if (progress && (f + 1) % 10 == 0) {
                std::fprintf(stderr, "\rframe %d/%d", f + 1, options.frames);
                std::fflush(stderr);
            }
        });
    if (progress) std::fputs("\r                                        \r", stderr);
    if (!gifok) return complain(error, 1);

    if (!options.gif.empty() && !gif.finish(error)) return complain(error, 1);
    if (!options.png.empty() && !writepng(pngout.stream(), headless_picture(), error))
        return complain("cannot write " + options.png + ": " + error, 1);
    for (OutputFile* out : {&gifout, &pngout, &traceout})
        if (out->stream() && !out->commit(error)) return complain(error, 1);
    return 0;
}
