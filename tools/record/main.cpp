#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/player.h"
#include "app/run.h"
#include "kit/headless.h"
#include "kit/pointer.h"
#include "shared/message.h"
#include "shared/outputfile.h"
#include "shared/pngwriter.h"
#include "shared/pointerfile.h"
#include "shared/sessionlink.h"
#include "shared/startup.h"
#include "tools/record/gifwriter.h"
#include "tools/record/progress.h"
#include "tools/record/recorderoptions.h"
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
    std::string path;
    OutputFile file;
};

struct Outputs {
    Output gif, png, trace;
    Output* begin() { return &gif; }
    Output* end() { return &trace + 1; }
};

// "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& names) {
    std::string s;
    for (std::size_t i = 0; i < names.size(); ++i)
        s += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return s;
}

// The error, and then, of several outputs, which are in place and which are not.
int report(const std::string& error, Outputs& outputs) {
    std::vector<std::string> written, unwritten;
    for (Output& o : outputs)
        if (!o.path.empty()) (o.file.inplace() ? written : unwritten).push_back(o.file.name());
    if (written.size() + unwritten.size() == 1) return complain(error, failed);
    return complain(error + "; " + (written.empty() ? "" : listed(written) + " written, ") +
                        listed(unwritten) + " not written",
                    failed);
}

// What can be known before anything is written: where each output leads, and that no two of
// them, nor an output and the pointer file, are one file.
bool validate(const RecorderOptions& options, Outputs& outputs, std::string& error) {
    // A picture's bytes on a terminal would garble it and help no one, as compressors hold.
    for (Output* o : {&outputs.gif, &outputs.png})
        if (o->path == "-" && isatty(STDOUT_FILENO)) {
            error = std::string(o->flag) +
                    " -: standard output is a terminal; redirect it to a file or a pipe";
            return false;
        }
    for (Output& o : outputs)
        if (!o.path.empty() && !o.file.plan(o.path, error)) return false;
    for (Output* a = outputs.begin(); a != outputs.end(); ++a) {
        if (a->path.empty()) continue;
        if (!options.pointer.empty() && fileid(options.pointer).clashes(a->file.id())) {
            error = "--pointer " + shown(options.pointer) + " and " + a->flag + " " +
                    shown(a->path) + " are the same file";
            return false;
        }
        for (Output* b = a + 1; b != outputs.end(); ++b)
            if (!b->path.empty() && a->file.id().clashes(b->file.id())) {
                error = std::string(a->flag) + " " + shown(a->path) + " and " + b->flag + " " +
                        shown(b->path) + " are the same file";
                return false;
            }
    }
    return true;
}

// The fewest bytes a trace or a GIF of a run of `frames` frames can take. A trace line holds at
// least its frame's and circle's digits, three commas, a digit for each coordinate and a line
// break. A GIF stores every other frame, each with at least its 8-byte control block, 10-byte
// image descriptor and 4 bytes of pixels. A PNG is one picture, whatever the run.
unsigned long long leastbytes(const char* flag, int frames) {
    unsigned long long count = static_cast<unsigned long long>(frames);
    if (std::strcmp(flag, "--gif") == 0) return (count + 1) / 2 * 22;
    if (std::strcmp(flag, "--trace") != 0) return 0;
    unsigned long long framedigits = 0;
    for (unsigned long long from = 0, digits = 1, to = 10; from < count;
         from = to, to *= 10, ++digits)
        framedigits += ((to < count ? to : count) - from) * digits;
    unsigned long long circledigits = 0;
    for (int c = 0; c < size; ++c) circledigits += std::to_string(c).size();
    return framedigits * size + count * (circledigits + size * 6);
}

// "1.6 TB", "660 MB".
std::string inbytes(unsigned long long bytes) {
    const char* units[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    while (value >= 1000 && unit < 6) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit && value < 10 ? "%.1f %s" : "%.0f %s", value,
                  units[unit]);
    return text;
}

// An output that cannot fit where it goes is refused before the run, rather than found out
// hours into it.
bool fits(int frames, Outputs& outputs, std::string& error) {
    for (Output& o : outputs) {
        unsigned long long free = 0, least = leastbytes(o.flag, frames);
        if (o.path.empty() || least == 0 || !o.file.room(free) || least <= free) continue;
        error = std::string(o.flag) + " " + o.file.name() + ": " + std::to_string(frames) +
                " frames take at least " + inbytes(least) + ", more than the " + inbytes(free) +
                " it has room for";
        return false;
    }
    return true;
}

// Thrown from the run at the first write that failed, to stop it there.
struct WriteFailed {
    std::string error;
};

// Asked right after the writes, while errno still holds the reason.
void stopiffailed(Output& o) {
    if (o.file.failed())
        throw WriteFailed{"cannot write " + o.file.name() + ": " + std::strerror(errno)};
}

// The picture as an opaque PNG, as the window shows it.
bool writepicture(std::FILE* out, const Picture& picture, std::string& error) {
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(picture.width()) * picture.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) pixels.push_back(picture.at(x, y));
    return writepng(out, PngImage{picture.width(), picture.height(), pixels.data(), false}, error);
}

// Runs the scene, feeding the GIF and the trace frame by frame; the PNG is written after. The
// reads come from the pointer file, or else the built-in tour. A frame whose picture no output
// takes runs its motion alone.
void recordframes(int frames, const PointerPath& path, bool fromfile, Outputs& outputs) {
    std::string error;
    GifWriter gif;
    std::FILE* gifout = outputs.gif.file.stream();
    if (gifout && !gif.begin(gifout, width, height, 2, error))
        throw WriteFailed{"cannot write " + outputs.gif.file.name() + ": " + error};
    std::unique_ptr<TraceWriter> trace;
    if (outputs.trace.file.stream())
        trace = std::make_unique<TraceWriter>(outputs.trace.file.stream());
    bool png = outputs.png.file.stream() != nullptr;

    std::unique_ptr<Progress> progress;
    if (isatty(STDERR_FILENO)) progress = std::make_unique<Progress>(frames, stderr);
    openwindow();
    Player player(startscene(path.scene));
    if (fromfile) player.readsession(path, startscene(path.scene));
    // Browsers stretch delays under 2/100 s, so every other 10 ms frame is shown for 2/100 s.
    auto pictured = [&](int f) { return (gifout && f % 2 == 0) || (png && f == frames - 1); };
    int f = 0;
    player.play(
        frames,
        [&](Player&) {
            if (!fromfile) {
                Pointer at = tourpointer(f);
                kit::setpointer(at.x, at.y);
            }
            return pictured(f) ? Turn::frame : Turn::motion;
        },
        [&](const Player& p) {
            if (gifout && f % 2 == 0 && !gif.add(headless_picture(), error))
                throw WriteFailed{"cannot write " + outputs.gif.file.name() + ": " + error};
            if (trace) trace->add(f, p.circles());
            stopiffailed(outputs.trace);
            if (progress) progress->done(f + 1);
            ++f;
        });
    if (progress) progress->finish();
    if (gifout && !gif.finish(error))
        throw WriteFailed{"cannot write " + outputs.gif.file.name() + ": " + error};
    std::FILE* pngout = outputs.png.file.stream();
    if (pngout && !writepicture(pngout, headless_picture(), error))
        throw WriteFailed{"cannot write " + outputs.png.file.name() + ": " + error};
}

// Every output is written out before any is linked into place, so a failure here leaves every
// file as it was; the signals wait while the files go into place.
bool commit(Outputs& outputs, std::string& error) {
    for (Output& o : outputs)
        if (!o.file.finish(error)) return false;
#ifndef _WIN32
    sigset_t held, before;
    sigemptyset(&held);
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&held, number);
    sigprocmask(SIG_BLOCK, &held, &before);
#endif
    bool ok = true;
    for (Output& o : outputs) ok = ok && o.file.commit(error);
#ifndef _WIN32
    sigprocmask(SIG_SETMASK, &before, nullptr);
#endif
    return ok;
}

int record(const RecorderOptions& options) {
    std::string error;
    Outputs outputs{
        {"--gif", options.gif, {}}, {"--png", options.png, {}}, {"--trace", options.trace, {}}};
    if (!validate(options, outputs, error)) return complain(error, badinput);

    // The pointer file is read first, as far as the run goes, so a fault in it stops the run
    // before any output is touched; only its change points are kept.
    PointerPath path;
    bool fromfile = !options.pointer.empty();
    if (fromfile) {
        if (!readsession(options.pointer, options.frames, path, error))
            return complain(error, badinput);
    }
    int frames = framestorun(options, path.lastframe);
    // A length given with --frames is the user's word, as the day's limit on a pointer file
    // is waived for it; a length the file or the default sets must fit.
    if (options.frames == 0 && !fits(frames, outputs, error)) return complain(error, badinput);

    // Every output is opened before the run, so a path that cannot be written fails now rather
    // than after minutes of work.
    for (Output& o : outputs)
        if (!o.path.empty() && !o.file.open(error)) return complain(error, badinput);

    try {
        recordframes(frames, path, fromfile, outputs);
    } catch (const WriteFailed& stop) {
        return report(stop.error, outputs);
    }
    if (!commit(outputs, error)) return report(error, outputs);
    return 0;
}

// --link: the session read as --pointer reads it, printed as a link on one line.
int printlink(const RecorderOptions& options) {
    PointerPath path;
    std::string error, link;
    if (!readsession(options.link, 0, path, error)) return complain(error, badinput);
    if (!sessionlink(path, options.page, link, error)) return complain(error, badinput);
    link += "\n";
    if (std::fwrite(link.data(), 1, link.size(), stdout) != link.size() || std::fflush(stdout) != 0)
        return complain(
            std::string("cannot write the link to standard output: ") + std::strerror(errno),
            failed);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    startup();
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        RecorderOptions options;
        std::string error;
        if (!parseoptions(args, options, error)) return complain(error, badinput);
        if (options.request != CommandLineRequest::run) {
            if (!answerrequest(options.request, usage(), version(), error))
                return complain(error, failed);
            return 0;
        }
        if (!options.link.empty()) return printlink(options);
        return record(options);
    } catch (const std::bad_alloc&) {
        // Everything made so far was undone on the way here, temporaries included.
        return complain("out of memory", failed);
    }
}
