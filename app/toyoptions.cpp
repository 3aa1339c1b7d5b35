#include "app/toyoptions.h"

#include <memory>

#include <CLI/CLI.hpp>

#include "shared/commandline.h"
#include "shared/message.h"
#include "shared/number.h"

namespace {

// The options' declarations, from which CLI11 parses and writes the help; as the recorder's,
// values are read as text so that a missing one and one given twice each get their own line.
struct Declared {
    CLI::App app{"An interactive 2-D physics toy: twenty falling circles that follow the pointer.",
                 "verlet-toy"};
    std::string record, replay;
    CLI::Option* recordoption = nullptr;
    CLI::Option* replayoption = nullptr;
    std::string zoom;
    CLI::Option* zoomoption = nullptr;

    Declared() {
        declarehelpandversion(app, toyversion(), 16);
        recordoption =
            app.add_option("--record", record,
                           "writes the session's pointer to FILE as the toy runs, for "
                           "verlet-toy-record --pointer FILE to turn into the same frames");
        recordoption->type_name("FILE")->expected(0, 1)->multi_option_policy(
            CLI::MultiOptionPolicy::TakeAll);
        replayoption = app.add_option(
            "--replay", replay,
            "plays the session recorded in FILE (a pointer file, from --record or the page's "
            "save) in the window again, frame for frame, at the toy's pace; the mouse does not "
            "steer it. A link to the page with a session in it, or just what follows its # "
            "(vt1....), may stand for FILE");
        replayoption->type_name("FILE")->expected(0, 1)->multi_option_policy(
            CLI::MultiOptionPolicy::TakeAll);
        zoomoption = app.add_option("--zoom", zoom,
                                    "shows the picture N times as large, 1 to 16; a window "
                                    "larger than the screen shows the largest N that fits");
        zoomoption->type_name("N")->expected(0, 1)->multi_option_policy(
            CLI::MultiOptionPolicy::TakeAll);
        app.footer(
            "Move the mouse over the window: the first circle follows the pointer, and the "
            "pointer's offset from the centre steers the pull on every circle. Close the window "
            "to quit.\n"
            "\n"
            "Keys in the window:\n"
            "  R            start the scene over (a replay: from its first frame)\n"
            "  Space        pause, and go on\n"
            "  Right or .   one frame, while paused\n"
            "  Left or ,    one frame back, while paused; going on plays on from there\n"
            "  - and +      a slower and a faster pace, a quarter to four times (= as +)\n"
            "  Home, End    the first and the last frame (live: of the last hour)\n"
            "  PgUp, PgDn   a second back and on\n"
            "  Esc          close the window (in full screen: leave full screen first)\n"
            "  F11          fill the screen with the picture; F11 again to return\n"
            "The window's title says when the toy is paused or replaying. A replay holds its "
            "last frame until R, a move back or a close.\n"
            "\n"
#ifdef _WIN32
            // Windows has no kill, FIFOs or signals to speak of; Ctrl-C and a closed console
            // end the toy as its console control handler sees them.
            "--record's FILE is written as the session goes, at least every quarter of a second, "
            "and is "
            "complete once the window is closed, Ctrl-C is pressed in this console or the "
            "console is closed. A FILE of - is standard output; a file that exists is emptied "
            "first.\n"
            "\n"
            "Exit status: 0 the window was closed, 1 no window or a failed recording, 2 bad "
            "options.");
#else
            "--record's FILE is written as the session goes, at least every quarter of a second, "
            "and is "
            "complete once the window is closed or the toy is stopped by Ctrl-C or kill. A FILE "
            "of - is standard output; a symbolic link is followed; a device or FIFO is written "
            "straight; a regular file is emptied first, as a shell's > would.\n"
            "\n"
            "Exit status: 0 the window was closed, 1 no window or a failed recording, 2 bad "
            "options, 128+N ended by signal N.");
#endif
    }
};

// The zoom: once at most, a whole number from 1 to 16, where the window of 12800x9600 is
// already larger than any screen.
bool readzoom(const CLI::Option& option, const std::string& text, int& zoom, std::string& error) {
    if (option.count() == 0) return true;
    if (option.count() > 1) {
        error = "--zoom given twice";
        return false;
    }
    constexpr int most = 16;
    int value = 0;
    if (readint(text, value) != Number::ok || value < 1 || value > most) {
        error = option.results().empty() || text.empty()
                    ? "--zoom needs a value"
                    : "--zoom takes a whole number from 1 to 16, not " + inquotes(text);
        return false;
    }
    zoom = value;
    return true;
}

}  // namespace

bool parsetoyoptions(const std::vector<std::string>& args, ToyOptions& out, std::string& error) {
    auto d = std::make_unique<Declared>();
    ToyOptions o;
    if (!readcommandline(d->app, args, o.request, error)) return false;
    if (o.request != CommandLineRequest::run) {
        out = o;
        return true;
    }
    for (auto [option, name] :
         {std::pair{d->recordoption, "--record"}, std::pair{d->replayoption, "--replay"}}) {
        if (option->count() > 1) {
            error = std::string(name) + " given twice";
            return false;
        }
        if (option->count() == 1 &&
            (option->results().empty() || option->results().front().empty())) {
            error = std::string(name) + " needs a value";
            return false;
        }
    }
    if (d->recordoption->count() == 1 && d->replayoption->count() == 1) {
        error =
            "--record and --replay go apart: a replay plays a recorded session, with nothing "
            "new to record";
        return false;
    }
    o.record = d->record;
    o.replay = d->replay;
    if (!readzoom(*d->zoomoption, d->zoom, o.zoom, error)) return false;
    out = o;
    return true;
}

std::string toyusage() {
    Declared d;
    return helptext(d.app);
}

std::string toyversion() {
    return std::string("verlet-toy ") + VERLET_VERSION;
}
