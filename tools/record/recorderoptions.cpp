#include "tools/record/recorderoptions.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <memory>
#include <tuple>
#include <utility>

#include <CLI/CLI.hpp>

#include "shared/commandline.h"
#include "shared/message.h"
#include "shared/number.h"
#include "shared/sessionlink.h"

namespace {

// The options' declarations, from which CLI11 parses and writes the help. Every value is read
// as text and checked here, so each mistake gets a message of its own on one line. A value may
// be missing (CLI11 would otherwise take the next option as the value, a forgotten file name
// becoming "--png"), and each option keeps all its values, so that both can be told apart from
// a value given once.
struct Declared {
    CLI::App app{"Runs the toy without a window, exactly as it plays, and records the run.",
                 "verlet-toy-record"};
    std::string frames, pointer, gif, png, trace, link, page;
    std::vector<CLI::Option*> valued;

    Declared() {
        declarehelpandversion(app, version(), 19);
        auto add = [&](const char* name, std::string& value, const char* type,
                       const std::string& text) {
            CLI::Option* o = app.add_option(name, value, text);
            o->type_name(type)->expected(0, 1)->multi_option_policy(
                CLI::MultiOptionPolicy::TakeAll);
            valued.push_back(o);
        };
        add("--frames", frames, "N",
            "frames to run, a positive integer (default: to the end of the pointer file, or 600, "
            "six seconds)");
        add("--pointer", pointer, "FILE",
            "the pointer's path, see below, or a link to the page with the session in it "
            "(default: in from the left, then round the centre)");
        add("--gif", gif, "OUT.gif",
            "the run as an animated GIF at true speed: every other frame, 2/100 s each, looping");
        add("--png", png, "OUT.png", "the last frame's picture, 800x600 RGB");
        add("--trace", trace, "OUT.csv",
            "frame,circle,x,y of every circle as drawn in every frame, exact to the last bit");
        add("--link", link, "FILE",
            "prints the link of the session in FILE, a pointer file, and records nothing: the "
            "page's address with the whole session after its #");
        add("--page", page, "URL",
            std::string("the page's address for --link (default: ") + defaultpage +
                ", where make web serves it)");
        app.footer(
            "The pointer file has lines \"FRAME X Y\": from frame FRAME on (counted from 0) the "
            "pointer is at X, Y; or \"FRAME X Y X2 Y2\": each frame's first reads of the pointer "
            "give X, Y and its second ones X2, Y2, as when the hand moved between them. FRAME "
            "never decreases, X and X2 are 0..799, Y and Y2 0..599; blank lines and # comments "
            "are allowed, and no line is longer than 4096 bytes. Before the first line's frame "
            "the pointer reads 0, 0. A first line \"SCENE NAME\" names the C library whose rand "
            "placed the scene the file was played in: glibc (Linux), musl (the browser page) or "
            "msvcrt (Windows); without it, the recorder's own. With --pointer and no --frames, "
            "the run ends with the frame of the file's last line.\n"
            "\n"
            "Wherever a FILE holds a session, a link to the page with one may stand instead, or "
            "just its fragment: what follows the #, starting vt1. (a file named like that is "
            "given with a folder, as ./vt1.txt).\n"
            "\n"
#ifdef _WIN32
            "An output path of - is standard output (one output at most). A file is replaced "
            "only when the whole run has succeeded, and a read-only one is refused.\n"
            "\n"
            "Exit status: 0 done, 1 the run failed, 2 bad input with nothing written.");
#else
            "An output path of - is standard output (one output at most). A regular file is "
            "replaced only when the whole run has succeeded, keeping its permissions, and a "
            "read-only one is refused; a symbolic link is followed; a device, a FIFO and "
            "/dev/stdout are written straight.\n"
            "\n"
            "Exit status: 0 done, 1 the run failed, 2 bad input with nothing written, 128+N "
            "ended by signal N.");
#endif
    }
};

// The extensions of formats other than an output's own, in lower case: the recorder's other
// outputs and the pictures, films and tables a user might have meant.
const char* const formats[] = {"gif", "png",  "apng", "jpg",  "jpeg", "bmp",  "webp",
                               "tif", "tiff", "svg",  "avif", "mp4",  "webm", "mkv",
                               "avi", "mov",  "csv",  "tsv",  "json", "pdf",  "txt"};

// The extension of the path's last name where it is another format's than `own`; empty where
// it is the output's own, unknown, or there is none. A trace is text, so .txt is its own too.
std::string foreignextension(const std::string& path, const std::string& own) {
    std::size_t slash = path.find_last_of("/\\");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    std::string extension = base.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (extension == own || (own == "csv" && extension == "txt")) return {};
    for (const char* f : formats)
        if (extension == f) return base.substr(dot + 1);
    return {};
}

}  // namespace

bool parseoptions(const std::vector<std::string>& args, RecorderOptions& out, std::string& error) {
    auto d = std::make_unique<Declared>();
    RecorderOptions o;
    if (!readcommandline(d->app, args, o.request, error)) return false;
    if (o.request != CommandLineRequest::run) {
        out = o;
        return true;
    }
    for (CLI::Option* option : d->valued) {
        if (option->count() == 0) continue;
        std::string flag = option->get_name();
        if (option->count() > 1) {
            error = flag + " given twice";
            return false;
        }
        if (option->results().empty() || option->results().front().empty()) {
            error = flag + " needs a value";
            return false;
        }
    }
    if (!d->frames.empty()) {
        Number read = readint(d->frames, o.frames);
        if (read == Number::outofrange) {
            error = "--frames " + cut(d->frames) + " is out of range (1..2147483647)";
            return false;
        }
        if (read != Number::ok || o.frames <= 0) {
            error = "--frames must be a positive integer, not " + inquotes(d->frames);
            return false;
        }
    }
    o.pointer = d->pointer;
    o.link = d->link;
    o.page = d->page;
    if (!o.page.empty() && o.link.empty()) {
        error = "--page names the page of --link's link; give --link FILE too";
        return false;
    }
    if (!o.page.empty() && (!islink(o.page) || o.page[0] == '#' || o.page.rfind("vt", 0) == 0)) {
        error = "--page needs an address such as " + std::string(defaultpage) + ", not " +
                inquotes(o.page);
        return false;
    }
    if (!o.link.empty()) {
        if (!d->frames.empty() || !o.pointer.empty() || !d->gif.empty() || !d->png.empty() ||
            !d->trace.empty()) {
            error = "--link prints a link and records nothing: give it alone, with --page at most";
            return false;
        }
        if (o.page.empty()) o.page = defaultpage;
        out = o;
        return true;
    }
    o.gif = d->gif;
    o.png = d->png;
    o.trace = d->trace;
    // One stream cannot carry two files.
    const char* onstdout = nullptr;
    for (auto [flag, path] : {std::pair<const char*, const std::string*>{"--gif", &o.gif},
                              {"--png", &o.png},
                              {"--trace", &o.trace}}) {
        if (*path != "-") continue;
        if (onstdout) {
            error =
                std::string(onstdout) + " and " + flag + " cannot both go to standard output ('-')";
            return false;
        }
        onstdout = flag;
    }
    for (auto [flag, path, format, extension] :
         {std::tuple<const char*, const std::string*, const char*, const char*>{"--gif", &o.gif,
                                                                                "a GIF", "gif"},
          {"--png", &o.png, "a PNG", "png"},
          {"--trace", &o.trace, "a CSV trace", "csv"}}) {
        std::string other = foreignextension(*path, extension);
        if (other.empty()) continue;
        error = std::string(flag) + " " + shown(*path) + ": ." + cut(other) +
                " is another format's extension; " + flag + " writes " + format + " (." +
                extension + ")";
        return false;
    }
    if (o.gif.empty() && o.png.empty() && o.trace.empty()) {
        error =
            "nothing to write: name an output, --gif OUT.gif, --png OUT.png or --trace OUT.csv "
            "(see --help)";
        return false;
    }
    out = o;
    return true;
}

int framestorun(const RecorderOptions& options, int lastframe) {
    if (options.frames > 0) return options.frames;
    if (options.pointer.empty() || lastframe < 0) return defaultframes;
    // The last frame is at most INT_MAX - 1 here, so one more still fits: a frame of INT_MAX
    // would need more frames than an int counts.
    return lastframe < INT_MAX ? lastframe + 1 : INT_MAX;
}

std::string usage() {
    Declared d;
    return helptext(d.app);
}

std::string version() {
    return std::string("verlet-toy-record ") + VERLET_VERSION;
}
