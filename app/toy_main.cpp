#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/play.h"
#include "app/recording.h"
#include "app/run.h"
#include "app/scene.h"
#include "app/toyidentity.h"
#include "app/toyoptions.h"
#include "kit/zoom.h"
#include "shared/message.h"
#include "shared/pointerfile.h"
#include "shared/sessionlink.h"
#include "shared/startup.h"

namespace {

// Exit statuses beyond the kit's own (0 closed, 1 no window or lost display) and the
// recording's (1 not all written): 2 for bad options, always before the window opens.
constexpr int badinput = 2;

int complain(const std::string& message, int status) {
    std::fprintf(stderr, "verlet-toy: %s\n", message.c_str());
    return status;
}

// A zoom whose window would not fit the screen gave way to the largest that does: one line says
// so, and the toy plays on.
void tellzoom(int asked) {
    kit::Fitted fitted = kit::zoomfitted();
    if (fitted.factor >= asked) return;
    complain("--zoom " + std::to_string(asked) + " does not fit the screen's " +
                 std::to_string(fitted.across) + "x" + std::to_string(fitted.down) +
                 " free pixels: the window shows zoom " + std::to_string(fitted.factor) +
                 ", the largest that fits",
             0);
}

}  // namespace

// Runs until the window is closed; the kit then ends the process.
int main(int argc, char** argv) {
    startup();
    std::vector<std::string> args(argv + 1, argv + argc);
    ToyOptions options;
    std::string error;
    if (!parsetoyoptions(args, options, error)) return complain(error, badinput);
    if (options.request != CommandLineRequest::run) {
        if (!answerrequest(options.request, toyusage(), toyversion(), error))
            return complain(error, 1);
        return 0;
    }
    // A session to replay is read whole before the window opens, so a bad file is one line and
    // status 2 with no window, as the recorder has it.
    PointerPath replay;
    bool replaying = !options.replay.empty();
    if (replaying) {
        if (!readsession(options.replay, 0, replay, error)) return complain(error, badinput);
    }
    bool recorded = !options.record.empty();
    if (recorded && !recording::plan(options.record, error)) return complain(error, badinput);
    letconsolego();
    // Without a window the first drawing call says so and ends the program, and the file is
    // left as it was.
    kit::identify(toyidentity());
    kit::zoom(options.zoom);
    bool windowed = openwindow() == 0;
    // The kit has said why there is no window, in one line: nothing is drawn to say it twice.
    if (!windowed) {
        if (recorded) recording::abandon();
        // Ended as the kit ends its own failures, at once: a windowing library that failed to
        // start may hold what no teardown frees.
        std::fflush(nullptr);
        std::_Exit(1);
    }
    tellzoom(options.zoom);
    // A link's fragment means nothing to a reader of the title.
    if (replaying) playback(replay, islink(options.replay) ? "a shared link" : options.replay);
    if (recorded) recording::start();
    play(startscene());
}
