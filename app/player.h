#pragma once

#include "app/frame.h"
#include "app/framepointer.h"
#include "app/savedstates.h"
#include "app/scenestate.h"
#include "app/sessioncursor.h"
#include "kit/readlog.h"
#include "shared/pointerfile.h"

// What the player's caller asks for before each frame.
enum class Turn {
    frame,   // the next frame, whole: drawn, paused, its reads noted by the kit
    motion,  // the next frame's motion alone: nothing drawn and the kit not called
    again,   // no frame yet: ask again
    stop,    // no more frames for now
};

// As many frames as play asks for, for a loop that never ends.
constexpr int endless = -1;

// The one player of the toy: the scene, and where each frame's pointer reads come from, either
// the live pointer or a session's file (a cursor over its reads and restarts). Every way the toy
// is played goes through play, the only loop of frames: the window, a replay, the page, the
// recorder and the page's GIF; its caller decides between frames what comes next (keys, files,
// a clock of its own) and sees each frame after it ran.
class Player {
public:
    // The scene `placed`, at its first frame and under the first pull, read live.
    explicit Player(const Circles& placed);
    // A scene as it was saved, read live.
    explicit Player(const SceneState& state);

    // From the next frame on the reads are the live pointer's, in the scene `placed` started
    // afresh, a new session whose frames count from 0.
    void readlive(const Circles& placed);
    // From the next frame on the reads are those of the session in `path`, from its frame 0, in
    // the scene `placed`. The path may still grow, and must outlive the reading.
    void readsession(const PointerPath& path, const Circles& placed);
    // From the next frame on the reads are the live pointer's, the scene and its session going
    // on as they stand; a past kept (keeppast) starts from here.
    void goonlive();
    bool live() const { return !fromfile; }

    // Starts over before the next frame: live, the scene (the session's record marks it); from a
    // session, the session at its frame 0.
    void restart();

    // Plays the frames that are due, at most `due` (endless: without end). Before each, between
    // says what comes (a Turn); after each frame, after sees the player. Returns the frames
    // played. `between` is called as between(Player&), `after` as after(const Player&).
    template <class Between, class After>
    int play(int due, Between&& between, After&& after);

    const Circles& circles() const { return scene.circles; }
    // The number of the next frame in the session, counted from its first.
    int frame() const { return scene.frame; }
    // Frames played by this player in all, whatever its sessions.
    int played() const { return count; }
    // Whether the picture is that of the last frame played: false after a frame run for its
    // motion alone, until a whole frame or a seek draws one.
    bool drawn() const { return pictured; }
    // Reading a session: whether every frame it names has been played.
    bool ended() const { return fromfile && cursor.ended(); }

    // The whole scene as it stands; put back, with where the session's reads stand.
    SceneState save() const;
    void restore(const SceneState& state);

    // Keeps the session's past from here on, so that any frame of it can be shown again (seek):
    // the scene saved every so many frames and, live, each frame's reads. Without it nothing is
    // kept, as the recorder and the page's GIF have it.
    void keeppast();
    // Shows frame `frame` of the session again: draws its picture as the frame drew it, the
    // window showing it at its next look (kit/waiting.h), and leaves the scene as the frame left
    // it, so the next frame played is the one after it. Reading a session: any of its frames, up
    // to its last. Live: a frame played before, and the frames after it go, the session's record
    // going back with it (sessionlog::noteframe); the next ones are played anew, live. False, and
    // nothing done, for a frame out of reach or with no past kept.
    bool seek(int frame);
    // The frames seek reaches: live, the last hour of play, up to the frame shown; reading a
    // session, from its first frame to its last or the last played, whichever is later.
    int earliest() const;
    int latest() const;

private:
    // The next frame's reads: from the session, its restart made; live, where the pointer is.
    FramePointer nextreads();
    // After a frame ran with `reads` (live, those of a whole frame are the kit's): counts it,
    // and keeps what the past needs.
    void ran(Turn turn, FramePointer reads);
    // The session's reads: the file's, or live those kept of the frames played.
    const PointerPath& reads() const { return fromfile ? cursor.session() : own; }
    // The past kept from the scene as it stands.
    void startpast();
    // Live, past an hour of play the oldest frames go.
    void letoldgo();

    SceneState scene;
    bool fromfile = false;
    SessionCursor cursor;
    int count = 0;
    bool keeping = false;
    SavedStates saved;
    // Live: the reads of the frames played, change points only, as a file would hold them.
    PointerPath own;
    // Live: the first frame kept.
    int floor = 0;
    bool pictured = true;
};

template <class Between, class After>
int Player::play(int due, Between&& between, After&& after) {
    int played = 0;
    while (due == endless || played < due) {
        Turn turn = between(*this);
        if (turn == Turn::stop) break;
        if (turn == Turn::again) continue;
        FramePointer reads = nextreads();
        if (turn == Turn::motion) {
            moveframe(scene.circles, reads.first, reads.then);
        } else {
            if (fromfile) kit::givereads(reads.first.x, reads.first.y, reads.then.x, reads.then.y);
            ::frame(scene.circles);
        }
        ran(turn, reads);
        ++played;
        after(static_cast<const Player&>(*this));
    }
    return played;
}
