#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/run.h"
#include "kit/headless.h"
#include "tools/record/gifwriter.h"
#include "tools/record/message.h"
#include "tools/record/options.h"
#include "tools/record/outputfile.h"
#include "tools/record/pngwriter.h"
#include "tools/record/pointerpath.h"
#include "tools/record/samefile.h"
#include "tools/record/temporaries.h"
#include "tools/record/tour.h"
#include "tools/record/trace.h"

namespace {

// Exit statuses: 0 done, 1 the run failed, 2 bad input with nothing written.
constexpr int failed = 1;
constexpr int badinput = 2;

int complain(const std::string& message, int status) {
    std::fprintf(stderr, "verlet-toy-record: %s\n", message.c_str());
    return status;
}

// One of the outputs asked for, with the option that named it.
struct Output {
    const char* flag;
    const std::string& path;
    OutputFile file;
};

// "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& names) {
    std::string s;
    for (std::size_t i = 0; i < names.size(); ++i)
        s += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return s;
}

int record(const Options& options) {
    std::string error;

    std::vector<std::pair<const char*, const std::string*>> files = {
        {"--pointer", &options.pointer},
        {"--gif", &options.gif},
        {"--png", &options.png},
        {"--trace", &options.trace}};
    // Two outputs on one file would overwrite each other, and an output on the pointer file
    // would replace what the run was read from.
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = i + 1; j < files.size(); ++j) {
            const std::string& a = *files[i].second;
            const std::string& b = *files[j].second;
            if (a.empty() || b.empty() || (i > 0 && a == "-") || b == "-") continue;
            if (samefile(a, b))
                return complain(std::string(files[i].first) + " " + shown(a) + " and " +
                                    files[j].first + " " + shown(b) + " are the same file",
                                badinput);
        }

    // The pointer file is read to its end first, so a fault in it stops the run before any
    // output is touched; only its change points are kept.
    PointerPath path;
    if (!options.pointer.empty() && !readpointerfile(options.pointer, options.frames, path, error))
        return complain(error, badinput);
    PointerScript pointer = tourpointer;
    if (!options.pointer.empty()) pointer = [&path](int f) { return pointerat(path, f); };

    // Every output is opened before the run, so a path that cannot be written fails now rather
    // than after minutes of work; a signal from here on removes the temporaries.
    removetemporariesonsignals();
    std::vector<std::unique_ptr<Output>> outputs;
    for (std::size_t i = 1; i < files.size(); ++i) {
        if (files[i].second->empty()) continue;
        outputs.push_back(
            std::unique_ptr<Output>(new Output{files[i].first, *files[i].second, {}}));
        if (!outputs.back()->file.open(outputs.back()->path, error))
            return complain(error, badinput);
    }
    auto find = [&](const std::string& flag) -> OutputFile* {
        for (auto& o : outputs)
            if (o->flag == flag) return &o->file;
        return nullptr;
    };
    OutputFile* gifout = find("--gif");
    OutputFile* pngout = find("--png");
    OutputFile* traceout = find("--trace");

    GifWriter gif;
    if (gifout && !gif.begin(gifout->stream(), width, height, 2, error))
        return complain(error, failed);
    std::unique_ptr<TraceWriter> trace;
    if (traceout) trace = std::make_unique<TraceWriter>(traceout->stream());

    bool progress = isatty(STDERR_FILENO) && options.frames >= 100;
    bool gifok = true;
    openwindow();
    Circles circles = startscene();
    run(circles, pointer, options.frames, [&](int f, const Circles& drawn) {
        // Browsers stretch delays under 2/100 s, so every other 10 ms frame is shown for 2/100 s.
        if (gifout && gifok && f % 2 == 0) gifok = gif.add(headless_picture(), error);
        if (trace) trace->add(f, drawn);
        if (progress && (f + 1) % 10 == 0) {
            std::fprintf(stderr, "\rframe %d/%d", f + 1, options.frames);
            std::fflush(stderr);
        }
    });
    if (progress) std::fputs("\r                                        \r", stderr);
    if (!gifok) return complain(error, failed);
    if (gifout && !gif.finish(error)) return complain(error, failed);
    if (pngout && !writepng(pngout->stream(), headless_picture(), error))
        return complain("cannot write " + pngout->name() + ": " + error, failed);

    // Every output is written out before any is renamed into place, so a failure here leaves
    // every file as it was.
    for (auto& o : outputs)
        if (!o->file.finish(error)) return complain(error, failed);
    std::string commiterror;
    for (auto& o : outputs)
        if (commiterror.empty() && !o->file.commit(error)) commiterror = error;
    if (!commiterror.empty()) {
        std::vector<std::string> written, unwritten;
        for (auto& o : outputs) (o->file.inplace() ? written : unwritten).push_back(o->file.name());
        return complain(commiterror + "; " +
                            (written.empty() ? "" : listed(written) + " written, ") +
                            listed(unwritten) + " not written",
                        failed);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        Options options;
        std::string error;
        if (!parseoptions(args, options, error)) return complain(error, badinput);
        if (options.help || options.version) {
            std::string text = options.help ? usage() : version() + "\n";
            std::fputs(text.c_str(), stdout);
            if (std::fflush(stdout) != 0 || std::ferror(stdout))
                return complain(std::string("cannot write the ") +
                                    (options.help ? "help" : "version") +
                                    " to standard output: " + std::strerror(errno),
                                failed);
            return 0;
        }
        return record(options);
    } catch (const std::bad_alloc&) {
        // Everything made so far was undone on the way here, temporaries included.
        return complain("out of memory", failed);
    }
}
