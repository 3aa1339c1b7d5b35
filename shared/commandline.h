#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

// What a command line asked for once its options are read.
enum class Asked { run, help, version };

// Reads the arguments after the program's name with `app`, the way both programs read theirs:
// "--" ends the options and nothing may follow it; --help, -h and --version take no value; an
// argument that `app` does not know is a mistake. On a mistake returns false with one line of
// error text; then, or on help or version, the options' own values mean nothing.
bool readcommandline(CLI::App& app, const std::vector<std::string>& args, Asked& asked,
                     std::string& error);
