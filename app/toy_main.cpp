#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/commandline.h"
#include "app/identity.h"
#include "app/recording.h"
#include "app/run.h"
#include "app/scene.h"

namespace {

// Exit statuses beyond the kit's own (0 closed, 1 no window): 2 for bad options.
constexpr int badinput = 2;

int complain(const std::string& message, int status) {
    std::fprintf(stderr, "verlet-toy: %s\n", message.c_str());
    return status;
}

}  // namespace

// Runs until the window is closed; the kit then ends the process.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ToyOptions options;
    std::string error;
    if (!parsetoyoptions(args, options, error)) return complain(error, badinput);
    if (options.help || options.version) {
        std::string text = options.help ? toyusage() : toyversion() + "\n";
        std::fputs(text.c_str(), stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            return complain(std::string("cannot write the ") + (options.help ? "help" : "version") +
                                " to standard output: " + std::strerror(errno),
                            1);
        return 0;
    }
    bool recorded = !options.record.empty();
    if (recorded && !recording::plan(options.record, error)) return complain(error, badinput);
    // Without a window the first drawing call says so and ends the program, and the file is
    // left as it was.
    kit::identify(toyidentity());
    if (openwindow() == 0 && recorded && !recording::start(error)) return complain(error, badinput);
    Circles circles = startscene();
    run(circles, nullptr, endless, nullptr);
}
