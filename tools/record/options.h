#pragma once

#include <string>
#include <vector>

// What the recorder was asked to do. Empty paths mean "not wanted"; "-" is standard output.
struct Options {
    int frames = 600;
    std::string pointer;
    std::string gif;
    std::string png;
    std::string trace;
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program name, and refuses two outputs on standard output. On a
// mistake returns false with one line of error text; touches no file, so it can be tested as it
// is.
bool parseoptions(const std::vector<std::string>& args, Options& out, std::string& error);

// The --help text, made from the options' declarations.
std::string usage();

// The --version line.
std::string version();
