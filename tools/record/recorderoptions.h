#pragma once

#include <string>
#include <vector>

#include "shared/commandline.h"

// What the recorder was asked to do. Empty paths mean "not wanted"; "-" is standard output.
struct RecorderOptions {
    // 0 when not given: to the end of the pointer file, or 600 frames (six seconds).
    int frames = 0;
    std::string pointer;
    std::string gif;
    std::string png;
    std::string trace;
    // Or, with `link`, no run: the link of the session in that file (or link) is printed, on
    // the page `page`.
    std::string link;
    std::string page;
    // Or only the help or the version.
    CommandLineRequest request = CommandLineRequest::run;
};

// Reads the arguments after the program name, and refuses --link beside a run's options,
// --page without --link or naming no address, a run with no output, two outputs on
// standard output and an output whose name's extension is another format's. On a mistake
// returns false with one line of error text; touches no file, so it can be tested as it is.
bool parseoptions(const std::vector<std::string>& args, RecorderOptions& out, std::string& error);

// The frames a run without --frames records: to the end of a pointer file whose last line names
// frame `lastframe` (-1 for none), or six seconds.
constexpr int defaultframes = 600;
int framestorun(const RecorderOptions& options, int lastframe);

// The --help text, made from the options' declarations.
std::string usage();

// The --version line.
std::string version();
