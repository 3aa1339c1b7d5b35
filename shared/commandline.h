#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace CLI {
class App;
}

// What a command line asked for once its options are read: a run, or only the help or the
// version.
enum class CommandLineRequest { run, help, version };

// Declares on `app` what both programs' command lines have: -h and --help, --version, options
// spelt --name on every system (on Windows a path may start with a slash too), and arguments
// `app` does not know kept for readcommandline to name. The help's first column is `column`
// wide.
void declarehelpandversion(CLI::App& app, const std::string& version, std::size_t column);

// The --help text of `app`, every line at most `columns` wide: the descriptions, the options'
// and the footer's paragraphs are filled to fit, each option's lines under its first column.
// 79 leaves an 80-column terminal's last column free, where some terminals wrap early.
std::string helptext(CLI::App& app, std::size_t columns = 79);

// `text` with each of its lines broken at spaces into lines of at most `width` characters; a
// word longer than that stays whole on a line of its own. Leading spaces stay on a line's first
// piece only.
std::string filled(const std::string& text, std::size_t width);

// Reads the arguments after the program's name with `app`, the way both programs read theirs:
// "--" ends the options and nothing may follow it; --help, -h and --version take no value; an
// option with nothing after its '=' has no value, and never takes the next argument for one; an
// argument that `app` does not know is a mistake. On a mistake returns false with one line of
// error text; then, or on help or version, the options' own values mean nothing.
bool readcommandline(CLI::App& app, const std::vector<std::string>& args,
                     CommandLineRequest& request, std::string& error);

// Answers a request for the help or the version on standard output: `help` as it is, or the
// `version` line. False with one line of error text when standard output takes none of it.
bool answerrequest(CommandLineRequest request, const std::string& help, const std::string& version,
                   std::string& error);
