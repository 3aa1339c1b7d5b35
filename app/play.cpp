#include "app/play.h"

#include <cstdlib>

Turn takekeys(Controls& controls, Player& player) {
    if (controls.between() == Controls::Next::restart) player.restart();
    return Turn::frame;
}

void play(const Circles& placed) {
    Player player(placed);
    Controls controls;
    player.play(
        endless, [&controls](Player& p) { return takekeys(controls, p); }, [](const Player&) {});
    std::abort();
}

void playback(const PointerPath& path) {
    Player player(makecircles());
    player.readsession(path, startscene(path.scene));
    Controls controls;
    player.play(
        endless,
        [&controls](Player& p) {
            // A file that names no frame plays the frames of one that ends where it begins.
            bool atend = p.ended() && p.frame() > 0;
            Controls::Next next = atend ? controls.atend() : controls.between();
            if (next == Controls::Next::restart) p.restart();
            return Turn::frame;
        },
        [](const Player&) {});
    std::abort();
}
