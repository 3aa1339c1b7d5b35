#pragma once

#include <string>
#include <vector>

#include "shared/commandline.h"

// What the toy was asked to do: play, and record the session into `record` when it is given;
// or play again the session recorded in `replay`. Either way the picture is shown `zoom` times
// as large.
struct ToyOptions {
    std::string record;
    std::string replay;
    int zoom = 1;
    // Or only the help or the version.
    CommandLineRequest request = CommandLineRequest::run;
};

// Reads the arguments after the program name. On a mistake returns false with one line of error
// text; touches no file.
bool parsetoyoptions(const std::vector<std::string>& args, ToyOptions& out, std::string& error);

// The --help text, made from the options' declarations.
std::string toyusage();

// The --version line.
std::string toyversion();
