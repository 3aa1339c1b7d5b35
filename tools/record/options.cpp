/*
 * Turns the command line into an Options value and holds the help text. parseoptions walks the
 * arguments once, splits each into a flag and a value, and stores file names through the pointer
 * that pathfor returns, while --frames takes its own numeric branch. Results gather in a local
 * Options and reach the caller only on success or at --help, so a failed parse leaves the caller's
 * copy as it was.
 */
#include "tools/record/options.h"

#include "tools/record/message.h"
#include "tools/record/number.h"

namespace {

// Which field a flag fills, so one loop handles them all.
std::string* pathfor(const std::string& flag, Options& o) {
    if (flag == "--pointer") return &o.pointer;
    if (flag == "--gif") return &o.gif;
    if (flag == "--png") return &o.png;
    if (flag == "--trace") return &o.trace;
    return nullptr;
}

}  // namespace

bool parseoptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    Options o;
    // Needed because frames starts at 600, so its value cannot tell whether the flag was already
    // seen.
    bool framesgiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string value;
        bool inlinevalue = false;
        // --flag=value as well as --flag value.
        std::size_t eq = flag.find('=');
        // Only the first = splits, so --gif=a=b.gif yields the value a=b.gif. An argument without
        // the leading dashes is left whole and is refused below as unexpected.
        if (flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
            inlinevalue = true;
        }
        if (flag == "--help" || flag == "-h") {
            if (inlinevalue) {
                error = flag + " takes no value";
                return false;
            }
            // Help ends the parse at once: arguments after it are not looked at, but a mistake
            // before it has already returned false.
            o.help = true;
            out = o;
            return true;
        }
        std::string* path = pathfor(flag, o);
        // Past this check a null path can only mean --frames, which is why the dereferences
        // further down need no test of their own.
        if (!path && flag != "--frames") {
            if (flag.rfind("-", 0) == 0)
                error = "unknown option " + quoted(flag) + " (see --help)";
            else
                error = "unexpected argument " + quoted(flag) + " (see --help)";
            return false;
        }
        // A lone "-" passes as a value, as does -5, since only two dashes count as a flag. The =
        // form skips this test, so --gif=--png does name a file called --png.
        if (!inlinevalue) {
            // A following flag is a forgotten value, not a file named "--png".
            if (i + 1 == args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = flag + " needs a value";
                return false;
            }
            // Advancing i consumes the value, so the loop does not read it again as a flag.
            value = args[++i];
        }
        if (flag == "--frames") {
            if (framesgiven) {
                error = "--frames given twice";
                return false;
            }
            framesgiven = true;
            Number read = readint(value, o.frames);
            if (read == Number::outofrange) {
                error = "--frames " + cut(value) + " is out of range (1..2147483647)";
                return false;
            }
            // Zero and negative numbers can be read as ints but are no run length, so they share
            // the message for text that is not a number.
            if (read != Number::ok || o.frames <= 0) {
                error = "--frames must be a positive integer, not " + quoted(value);
                return false;
            }
            continue;
        }
        // An empty path doubles as "not given yet", so a repeated flag shows as a field already
        // filled.
        if (!path->empty()) {
            error = flag + " given twice";
            return false;
        }
        // Storing an empty name would look like an absent option, and a second use of the flag
        // would then go unnoticed.
        if (value.empty()) {
            error = flag + " needs a file name, not an empty one";
            return false;
        }
        *path = value;
    }
    out = o;
    return true;
}

// The default of 600 is written out by hand here and must be kept equal to the initial value of
// Options::frames.
const char* usage() {
    return "usage: verlet-toy-record [--frames N] [--pointer FILE] [--gif OUT.gif] [--png "
           "OUT.png]\n"
           "                         [--trace OUT.csv]\n"
           "\n"
           "Runs the toy without a window, exactly as the program would, and records the run.\n"
           "\n"
           "  --frames N       frames to run, a positive integer (default 600: six seconds)\n"
           "  --pointer FILE   the pointer's path: lines \"FRAME X Y\", meaning from frame FRAME\n"
           "                   on (counted from 0) the pointer is at X, Y; FRAME never decreases,\n"
           "                   X is 0..799 and Y 0..599, blank lines and # comments are allowed.\n"
           "                   Before the first line's frame the pointer reads 0, 0. Without\n"
           "                   this option the pointer enters from the left and circles the\n"
           "                   centre slowly.\n"
           "  --gif OUT.gif    the run as an animated GIF at true speed (every other frame,\n"
           "                   2/100 s each, looping)\n"
           "  --png OUT.png    the last frame's picture, 800x600 RGB\n"
           "  --trace OUT.csv  frame,circle,x,y for every circle as drawn in every frame, each\n"
           "                   number with 17 significant digits so it reads back exactly\n"
           "  --help           this text\n"
           "\n"
           "Outputs appear only when the whole run has succeeded. Bad arguments exit with status "
           "2.\n";
}
