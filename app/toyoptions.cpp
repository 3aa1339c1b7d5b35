#include "app/toyoptions.h"

#include <memory>

#include <CLI/CLI.hpp>

#include "shared/commandline.h"
#include "shared/message.h"

namespace {

// The options' declarations, from which CLI11 parses and writes the help; as the recorder's,
// values are read as text so that a missing one and one given twice each get their own line.
struct Declared {
    CLI::App app{"An interactive 2-D physics toy: twenty falling circles that follow the pointer.",
                 "verlet-toy"};
    std::string record;
    CLI::Option* recordoption = nullptr;
    std::string zoom;
    CLI::Option* zoomoption = nullptr;

    Declared() {
        declarehelpandversion(app, toyversion(), 16);
        recordoption = app.add_option(
            "--record", record,
            "writes every pointer read of the session to FILE while the toy runs, a pointer "
            "file that verlet-toy-record --pointer FILE turns into the same frames");
        recordoption->type_name("FILE")->expected(0, 1)->multi_option_policy(
            CLI::MultiOptionPolicy::TakeAll);
        zoomoption = app.add_option("--zoom", zoom, "shows the picture N times as large, 1 to 16");
        zoomoption->type_name("N")->expected(0, 1)->multi_option_policy(
            CLI::MultiOptionPolicy::TakeAll);
        app.footer(
            "Move the mouse over the window: the first circle follows the pointer, and the\n"
            "pointer's offset from the centre steers the pull on every circle. Close the window\n"
            "to quit. F11 shows the picture full screen, at the largest whole size that fits;\n"
            "F11 again returns.\n"
            "\n"
            "FILE is written as the session goes, at least every quarter of a second, and is\n"
            "complete once the window is closed or the toy is stopped by Ctrl-C or kill. A FILE\n"
            "of - is standard output; a symbolic link is followed; a device or FIFO is written\n"
            "straight; a regular file is emptied first, as a shell's > would.\n"
            "\n"
            "Exit status: 0 the window was closed, 1 no window or a failed recording, 2 bad\n"
            "options, 128+N ended by signal N.");
    }
};

// The zoom: once at most, a whole number in plain digits from 1 to 16, where the window of
// 12800x9600 is already larger than any screen.
bool readzoom(const CLI::Option& option, const std::string& text, int& zoom, std::string& error) {
    if (option.count() == 0) return true;
    if (option.count() > 1) {
        error = "--zoom given twice";
        return false;
    }
    constexpr int most = 16;
    bool digits = !text.empty() && text.size() <= 2 &&
                  text.find_first_not_of("0123456789") == std::string::npos;
    int value = digits ? std::stoi(text) : 0;
    if (value < 1 || value > most) {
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
    if (d->recordoption->count() > 1) {
        error = "--record given twice";
        return false;
    }
    if (d->recordoption->count() == 1 &&
        (d->recordoption->results().empty() || d->recordoption->results().front().empty())) {
        error = "--record needs a value";
        return false;
    }
    o.record = d->record;
    if (!readzoom(*d->zoomoption, d->zoom, o.zoom, error)) return false;
    out = o;
    return true;
}

std::string toyusage() {
    return Declared().app.help();
}

std::string toyversion() {
    return std::string("verlet-toy ") + VERLET_VERSION;
}
