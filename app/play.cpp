#include "app/play.h"

#include <cstdlib>

#include "app/statetitle.h"

Turn takekeys(Controls& controls, Player& player) {
    if (controls.between() == Controls::Next::restart) player.restart();
    return Turn::frame;
}

void play(const Circles& placed) {
    Player player(placed);
    Controls controls;
    StateTitle title;
    controls.watch([&] { title.show(controls.paused(), false); });
    player.play(
        endless, [&controls](Player& p) { return takekeys(controls, p); }, [](const Player&) {});
    std::abort();
}

void playback(const PointerPath& path, const std::string& name) {
    Player player(makecircles());
    player.readsession(path, startscene(path.scene));
    Controls controls;
    StateTitle title(name);
    bool atend = false;
    controls.watch([&] { title.show(controls.paused(), atend); });
    player.play(
        endless,
        [&](Player& p) {
            // A file that names no frame plays the frames of one that ends where it begins.
            atend = p.ended() && p.frame() > 0;
            title.show(controls.paused(), atend);
            Controls::Next next = atend ? controls.atend() : controls.between();
            atend = false;
            if (next == Controls::Next::restart) p.restart();
            return Turn::frame;
        },
        [](const Player&) {});
    std::abort();
}
