/*
 * Prepares a CLI11 app, reads arguments through it and prints the help or version they ask for.
 * declarehelpandversion comes first: it sets the column width that helptext subtracts and lets
 * unknown arguments through for readcommandline to name. readcommandline checks the raw arguments
 * for some mistakes before CLI11 sees them, then turns the parser's exceptions into a request or
 * an error text.
 */
#include "shared/commandline.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include <CLI/CLI.hpp>

#include "shared/message.h"

void declarehelpandversion(CLI::App& app, const std::string& version, std::size_t column) {
    app.set_help_flag("-h,--help", "this text");
    app.set_version_flag("--version", version, "the version");
    app.allow_extras();
    app.allow_windows_style_options(false);
    app.get_formatter()->column_width(column);
}

std::string filled(const std::string& text, std::size_t width) {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Break before the last space that leaves the piece short enough, or after the first
        // word when no space does.
        while (line.size() > width) {
            std::size_t from = line.find_first_not_of(' ');
            // A space at index width still counts, since the piece before it is exactly width
            // long: width 5 breaks "hello world" into "hello" and "world".
            std::size_t cut = line.rfind(' ', width);
            // A cut at or before the first word would leave a blank piece. A line of spaces alone
            // finds no cut and stays whole.
            if (cut == std::string::npos || cut <= from) cut = line.find(' ', from);
            if (cut == std::string::npos) break;
            std::size_t next = line.find_first_not_of(' ', cut);
            out += line.substr(0, line.find_last_not_of(' ', cut) + 1) + "\n";
            line = next == std::string::npos ? "" : line.substr(next);
        }
        out += line;
        if (end == text.size()) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

std::string helptext(CLI::App& app, std::size_t columns) {
    std::size_t column = app.get_formatter()->get_column_width();
    // Overwrites the app's own texts, so that they are filled before help() lays them out. columns
    // must be at least column, as the unsigned difference would otherwise wrap to a huge width.
    for (CLI::Option* option : app.get_options())
        option->description(filled(option->get_description(), columns - column));
    app.description(filled(app.get_description(), columns));
    app.footer(filled(app.get_footer(), columns));
    return app.help();
}

bool readcommandline(CLI::App& app, const std::vector<std::string>& args,
                     CommandLineRequest& request, std::string& error) {
    request = CommandLineRequest::run;
    auto end = std::find(args.begin(), args.end(), "--");
    if (end != args.end() && end + 1 != args.end()) {
        error = "unexpected argument " + inquotes(end[1]) + " (see --help)";
        return false;
    }
    // A flag given a value is a mistake, not a request for what the flag alone does.
    for (auto a = args.begin(); a != end; ++a)
        for (const char* flag : {"--help", "--version", "-h"}) {
            std::size_t n = std::strlen(flag);
            // Anything attached to -h counts as a value, but a long flag needs the '=': --help=x
            // stops here, while --helpful goes on to be named as an unknown option.
            if (a->compare(0, n, flag) == 0 && a->size() > n && (n == 2 || (*a)[n] == '=')) {
                error = std::string(flag) + " takes no value";
                return false;
            }
        }
    // Nothing after '=' is no value: CLI11 would take the next argument for it.
    for (auto a = args.begin(); a != end; ++a) {
        std::size_t equals = a->find('=');
        if (a->rfind("--", 0) != 0 || equals == std::string::npos || equals + 1 != a->size())
            continue;
        std::string name = a->substr(0, equals);
        // A name the app does not know passes here and is reported as an unknown option below.
        if (app.get_option_no_throw(name)) {
            error = name + " needs a value";
            return false;
        }
    }
    // Help and version arrive as exceptions derived from ParseError, so their handlers must stand
    // before its own.
    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(std::make_reverse_iterator(end), args.rend());
        app.parse(std::move(reversed));
    } catch (const CLI::CallForHelp&) {
        request = CommandLineRequest::help;
        return true;
    } catch (const CLI::CallForVersion&) {
        request = CommandLineRequest::version;
        return true;
    } catch (const CLI::ParseError& e) {
        error = shown(e.what());
        return false;
    }
    std::vector<std::string> rest = app.remaining();
    if (!rest.empty()) {
        const std::string& first = rest.front();
        error = (first.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") +
                inquotes(first) + " (see --help)";
        return false;
    }
    return true;
}

bool answerrequest(CommandLineRequest request, const std::string& help, const std::string& version,
                   std::string& error) {
    bool helping = request == CommandLineRequest::help;
    std::string text = helping ? help : version + "\n";
    std::fputs(text.c_str(), stdout);
    // fputs may only fill the buffer; flushing here brings a failed write, such as on a full disk,
    // to light while it can still be reported.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        error = std::string("cannot write the ") + (helping ? "help" : "version") +
                " to standard output: " + std::strerror(errno);
        return false;
    }
    return true;
}
