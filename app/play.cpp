#include "app/play.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/statetitle.h"
#include "kit/graphics.h"
#include "kit/waiting.h"

namespace {

// Shows the frame a move in time asks for; false when it goes nowhere.
bool movein(Player& player, Controls::Next next) {
    int shown = player.frame() - 1;
    int to = shown;
    if (next == Controls::Next::back) to = shown - 1;
    if (next == Controls::Next::first) to = player.earliest();
    if (next == Controls::Next::last) to = player.latest();
    if (next == Controls::Next::earlier) to = std::max(shown - Controls::second, player.earliest());
    if (next == Controls::Next::later) to = std::min(shown + Controls::second, player.latest());
    if (shown < 0 || to == shown || !player.seek(to)) return false;
    kit::showpicture();
    return true;
}

}  // namespace

Turn takekeys(Controls& controls, Player& player, const std::function<void()>& moved) {
    using Clock = std::chrono::steady_clock;
    // At a faster pace, a key comes to a frame the window shows: a pause or a close then leaves
    // the picture of the last frame played, as its record has it.
    if (!player.drawn() && kbhit()) return Turn::frame;
    // A replay that ended on a frame run for its motion alone shows it.
    if (!player.drawn() && !player.live() && player.ended() && player.seek(player.frame() - 1))
        kit::showpicture();
    // A slower pace waits between frames, taking keys as they come.
    Clock::time_point until = Clock::now() + std::chrono::milliseconds(controls.pace().extrawait());
    for (;;) {
        // A file that names no frame plays the frames of one that ends where it begins.
        bool atend = !player.live() && player.ended() && player.frame() > 0;
        Controls::Next next = atend ? controls.atend() : controls.between();
        if (next == Controls::Next::restart) {
            player.restart();
            return Turn::frame;
        }
        if (next != Controls::Next::frame) {
            // Playing on, the frame moved to is seen for a frame's pause.
            if (!movein(player, next)) continue;
            if (moved) moved();
            if (!controls.paused()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // A step while paused, or the next frame once the pace's wait is over.
        if (controls.paused() || Clock::now() >= until) break;
        // Looked at every few milliseconds: a key waits no longer than that, and the wait costs
        // a few wakes a frame.
        if (!kbhit())
            std::this_thread::sleep_for(
                std::min<Clock::duration>(until - Clock::now(), std::chrono::milliseconds(5)));
    }
    // A faster pace shows one frame a pause, the frames before it run for their motion alone.
    int shown = controls.paused() ? 1 : controls.pace().framesperpause();
    return (player.played() + 1) % shown == 0 ? Turn::frame : Turn::motion;
}

void play(const Circles& placed) {
    Player player(placed);
    player.keeppast();
    Controls controls;
    StateTitle title;
    controls.watch([&] { title.show(controls.paused(), false); });
    player.play(
        endless, [&controls](Player& p) { return takekeys(controls, p); }, [](const Player&) {});
    std::abort();
}

void playback(const PointerPath& path, const std::string& name) {
    Player player(makecircles());
    player.keeppast();
    player.readsession(path, startscene(path.scene));
    Controls controls;
    StateTitle title(name);
    // A file that names no frame plays the frames of one that ends where it begins.
    auto atend = [&] { return player.ended() && player.frame() > 0; };
    auto tell = [&] { title.show(controls.paused(), atend()); };
    controls.watch(tell);
    player.play(
        endless,
        [&](Player& p) {
            tell();
            return takekeys(controls, p, tell);
        },
        [](const Player&) {});
    std::abort();
}
