#include "shared/sessionlink.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "shared/base64url.h"
#include "shared/message.h"
#include "shared/rangecoder.h"

namespace {

// A frame whose reads changed is a step; a step, a restart and the session's end are marks.
// A hand moving steadily changes the pointer every frame by about the pace it has lately kept,
// so a step's move is coded as what it adds to a guess at that pace, under the pace's size; a
// pause shows as a gap of frames.
constexpr int speeds = 7;

// Moves by size: 0, 1, 2, 3-4, 5-8, 9-16, more.
int speed(int move) {
    int a = std::abs(move);
    if (a <= 2) return a;
    if (a <= 4) return 3;
    if (a <= 8) return 4;
    if (a <= 16) return 5;
    return 6;
}

// Gaps by size: 1 (the pointer moving), 2, 3-8, more.
int gapclass(int gap) {
    if (gap <= 2) return gap <= 1 ? 0 : 1;
    return gap <= 8 ? 2 : 3;
}

struct Models {
    // Whether the next mark is a step, after a step of each gap class or a restart (4); else
    // whether it is a restart, else the end.
    BitModel step[5];
    BitModel restart;
    // The gap to a step after a step (by the last gap's class; a restart's gap is taken as a
    // long one), after a restart, and to the end.
    CountModel gap[4];
    CountModel gapafterrestart;
    CountModel end;
    // What a move adds to its guess, by axis and the pace's size; y also by whether x added
    // anything.
    SignedModel addx[speeds];
    SignedModel addy[speeds][2];
    // Whether the later reads gave the first ones, by whether the last step's did; if not, how
    // far they moved.
    BitModel same[2];
    SignedModel laterx, latery;
};

// What the coding of the next mark knows of the last ones.
struct State {
    int frame = -1;
    // The later reads of the last step: where the pointer last was.
    int x = 0, y = 0;
    // How fast it has lately moved along each axis, in 1/256 pixels a frame: as a quick mean
    // (0), which follows a finger's swift strokes, and a steady one (1), which sees through the
    // uneven beat of a mouse's reports against the frames; and how far each has lately missed.
    int velocity[2][2] = {{0, 0}, {0, 0}};
    int missed[2] = {0, 0};
    // All four reads of the last step.
    FrameReads last;
    int lastgap = 1;
    bool afterrestart = false;
    bool lastsame = true;
    std::uint32_t check = 2166136261u;

    // The move a step `gap` frames on is guessed to make along an axis: at the pace of late,
    // where the pointer was moving; nothing after a pause.
    int guess(int axis, int gap) const { return guessby(missed[1] < missed[0], axis, gap); }
    int guessby(int mean, int axis, int gap) const {
        if (gap > 4) return 0;
        int v = velocity[mean][axis] * gap;
        return v >= 0 ? (v + 128) / 256 : -((-v + 128) / 256);
    }
    // The size of the pace along an axis, for the models.
    int pace(int axis) const { return speed(guess(axis, 1)); }
    // A step made, `gap` frames after the last.
    void moved(const FrameReads& r, int gap, bool same) {
        int moves[2] = {r.x2 - x, r.y2 - y};
        for (int mean = 0; mean < 2; ++mean) {
            missed[mean] -= missed[mean] / 8;
            for (int axis = 0; axis < 2; ++axis)
                missed[mean] += 16 * std::abs(moves[axis] - guessby(mean, axis, gap));
        }
        for (int axis = 0; axis < 2; ++axis) {
            // Both reads lie in the window, so the pace stays far within an int.
            int now = moves[axis] * 256 / (gap > 0 ? gap : 1);
            velocity[0][axis] = gap > 4 ? now : (velocity[0][axis] + now) / 2;
            velocity[1][axis] = gap > 4 ? now : (3 * velocity[1][axis] + now) / 4;
        }
        x = r.x2;
        y = r.y2;
        frame = r.frame;
        last = r;
        lastgap = gap;
        afterrestart = false;
        lastsame = same;
    }
    void mix(int value) { check = (check ^ static_cast<std::uint32_t>(value)) * 16777619u; }
    // The 16 bits the link ends with.
    std::uint32_t seal() const { return (check ^ (check >> 16)) & 0xffff; }
};

enum Mark { step, restart, end };

constexpr char prefix[] = "vt";

struct Encoder {
    RangeEncoder out;
    Models m;
    State s;
    // The next restart to code.
    std::size_t next = 0;

    void mark(Mark kind) {
        out.bit(m.step[s.afterrestart ? 4 : gapclass(s.lastgap)], kind != step);
        if (kind != step) out.bit(m.restart, kind != restart);
        s.mix(kind);
    }
    void add(const FrameReads& r) {
        mark(step);
        int gap = r.frame - s.frame;
        if (s.afterrestart)
            m.gapafterrestart.encode(out, static_cast<std::uint32_t>(gap));
        else
            m.gap[gapclass(s.lastgap)].encode(out, static_cast<std::uint32_t>(gap - 1));
        int addx = r.x - s.x - s.guess(0, gap), addy = r.y - s.y - s.guess(1, gap);
        m.addx[s.pace(0)].encode(out, addx);
        m.addy[s.pace(1)][addx != 0].encode(out, addy);
        bool same = r.x2 == r.x && r.y2 == r.y;
        out.bit(m.same[s.lastsame], !same);
        if (!same) {
            m.laterx.encode(out, r.x2 - r.x);
            m.latery.encode(out, r.y2 - r.y);
        }
        for (int v : {r.frame, r.x, r.y, r.x2, r.y2}) s.mix(v);
        s.moved(r, gap, same);
    }
    void addrestart(int frame) {
        mark(restart);
        m.gap[3].encode(out, static_cast<std::uint32_t>(frame - s.frame - 1));
        s.mix(frame);
        s.frame = frame;
        s.afterrestart = true;
    }
    void finish(int lastframe) {
        mark(end);
        m.end.encode(out, static_cast<std::uint32_t>(lastframe - s.frame));
        s.mix(lastframe);
        std::uint32_t seal = s.seal();
        for (int i = 15; i >= 0; --i) out.plainbit((seal >> i) & 1);
    }
};

bool inwindow(int x, int y) {
    return x >= 0 && x < pointerfilewidth && y >= 0 && y < pointerfileheight;
}

// The range-coded session of a fragment, as pointer file lines after the SCENE line.
bool decode(std::string_view bytes, std::string& text, std::string& error) {
    const std::string damaged = "the link is damaged or cut short";
    RangeDecoder in(bytes);
    Models m;
    State s;
    // The session coded again as it is read: a link is taken only as the coder writes it, so
    // one session has one link, and bytes added after its end are refused.
    Encoder again;
    for (;;) {
        int kind = in.bit(m.step[s.afterrestart ? 4 : gapclass(s.lastgap)]);
        if (kind != step) kind = in.bit(m.restart) ? end : restart;
        s.mix(kind);
        std::uint32_t gap = 0;
        if (kind == end) {
            if (!m.end.decode(in, gap) ||
                s.frame + static_cast<std::int64_t>(gap) >= longestlinkplay) {
                error = damaged;
                return false;
            }
            int lastframe = s.frame + static_cast<int>(gap);
            s.mix(lastframe);
            // The session's last frame, with the reads it had, where no mark named it.
            if (lastframe > s.frame) {
                FrameReads r = s.last;
                r.frame = lastframe;
                text += pointerline(r);
            }
            again.finish(lastframe);
            break;
        }
        bool ok = kind == restart  ? m.gap[3].decode(in, gap)
                  : s.afterrestart ? m.gapafterrestart.decode(in, gap)
                                   : m.gap[gapclass(s.lastgap)].decode(in, gap);
        std::int64_t frame =
            s.frame + static_cast<std::int64_t>(gap) + (kind == restart || !s.afterrestart ? 1 : 0);
        if (!ok || frame >= longestlinkplay) {
            error = damaged;
            return false;
        }
        if (kind == restart) {
            s.frame = static_cast<int>(frame);
            s.mix(s.frame);
            s.afterrestart = true;
            text += "RESTART " + std::to_string(s.frame) + "\n";
            again.addrestart(s.frame);
            continue;
        }
        int thegap = static_cast<int>(frame) - s.frame;
        int addx = 0, addy = 0;
        if (!m.addx[s.pace(0)].decode(in, addx) || !m.addy[s.pace(1)][addx != 0].decode(in, addy)) {
            error = damaged;
            return false;
        }
        FrameReads r;
        r.frame = static_cast<int>(frame);
        // The last reads lie in the window and a count is below 2^24, so the sums fit.
        r.x = s.x + s.guess(0, thegap) + addx;
        r.y = s.y + s.guess(1, thegap) + addy;
        bool same = !in.bit(m.same[s.lastsame]);
        r.x2 = r.x;
        r.y2 = r.y;
        if (!same) {
            int laterx = 0, latery = 0;
            if (!m.laterx.decode(in, laterx) || !m.latery.decode(in, latery)) {
                error = damaged;
                return false;
            }
            r.x2 = r.x + laterx;
            r.y2 = r.y + latery;
        }
        // Every read lies in the window, so no sum of moves can grow past an int.
        if (!inwindow(r.x, r.y) || !inwindow(r.x2, r.y2)) {
            error = damaged + ": a read outside the window";
            return false;
        }
        text += pointerline(r);
        for (int v : {r.frame, r.x, r.y, r.x2, r.y2}) s.mix(v);
        s.moved(r, thegap, same);
        again.add(r);
    }
    std::uint32_t seal = 0;
    for (int i = 0; i < 16; ++i) seal = (seal << 1) | static_cast<std::uint32_t>(in.plainbit());
    if (seal != s.seal() || again.out.finish() != bytes) {
        error = damaged;
        return false;
    }
    return true;
}

// The fragment of a link: what follows its first '#', or the whole of a fragment alone.
std::string_view fragmentof(std::string_view link) {
    std::size_t hash = link.find('#');
    return hash == std::string_view::npos ? link : link.substr(hash + 1);
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

bool letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "vt", digits and a dot at the start of `text`.
bool tagged(std::string_view text) {
    if (text.substr(0, 2) != prefix) return false;
    std::size_t i = 2;
    while (i < text.size() && digit(text[i])) ++i;
    return i > 2 && i < text.size() && text[i] == '.';
}

}  // namespace

bool sessionfragment(const PointerPath& path, std::string& fragment, std::string& error) {
    // As a file that names no frame plays nothing, a link of no frame would be refused.
    if (path.lastframe < 0) {
        error = "the session names no frame: nothing was recorded in it";
        return false;
    }
    if (path.lastframe >= longestlinkplay) {
        error = "the session runs past an hour of play (" + std::to_string(longestlinkplay) +
                " frames), longer than a link holds";
        return false;
    }
    Encoder e;
    // A restart comes before the step of its own frame; a step comes after the last mark's
    // frame, or at it when that was a restart; nothing comes after the session's last frame.
    auto restartsuntil = [&](int frame) {
        for (; e.next < path.restarts.size() && path.restarts[e.next] <= frame; ++e.next) {
            int r = path.restarts[e.next];
            if (r <= e.s.frame) return false;
            e.addrestart(r);
        }
        return true;
    };
    for (const FrameReads& r : path.steps) {
        if (!restartsuntil(r.frame) || r.frame < e.s.frame ||
            (r.frame == e.s.frame && !e.s.afterrestart) || r.frame > path.lastframe ||
            !inwindow(r.x, r.y) || !inwindow(r.x2, r.y2)) {
            error = "the session's step at frame " + std::to_string(r.frame) +
                    " is out of order or outside the window";
            return false;
        }
        e.add(r);
    }
    if (!restartsuntil(path.lastframe) || e.next < path.restarts.size()) {
        error = "the session's restarts are out of order";
        return false;
    }
    e.finish(path.lastframe);
    fragment = prefix + std::to_string(linkformat) + "." + libraryname(path.scene) + "." +
               tobase64url(e.out.finish());
    return true;
}

bool sessionlink(const PointerPath& path, std::string_view page, std::string& link,
                 std::string& error) {
    std::string fragment;
    if (!sessionfragment(path, fragment, error)) return false;
    link = std::string(page.substr(0, page.find('#'))) + "#" + fragment;
    return true;
}

bool islink(std::string_view name) {
    if (!name.empty() && name[0] == '#') return true;
    if (tagged(name)) return true;
    // A scheme: a letter, then letters, digits, '+', '-' or '.', then "://".
    std::size_t i = 0;
    if (name.empty() || !letter(name[0])) return false;
    while (i < name.size() && (letter(name[i]) || digit(name[i]) || name[i] == '+' ||
                               name[i] == '-' || name[i] == '.'))
        ++i;
    return name.substr(i, 3) == "://";
}

bool linktext(std::string_view link, std::string& text, std::string& error) {
    if (link.size() > longestlink) {
        error = "the link is longer than " + std::to_string(longestlink) +
                " characters, more than any session needs";
        return false;
    }
    std::string_view fragment = fragmentof(link);
    if (!tagged(fragment)) {
        error = link.find('#') == std::string_view::npos && !tagged(link)
                    ? "the link has no '#' with a session after it"
                    : "the link's fragment holds no session: it starts with something other "
                      "than vt and a format's number";
        return false;
    }
    std::size_t dot = fragment.find('.');
    std::string_view number = fragment.substr(2, dot - 2);
    int format = 0;
    // Digits only, so a number too large for an int is a newer format too.
    if (number.size() > 9 || (format = std::atoi(std::string(number).c_str())) > linkformat) {
        error = "the link is of format " + cut(number) + ", newer than this program reads (" +
                std::to_string(linkformat) + "); a newer verlet-toy plays it";
        return false;
    }
    if (format < 1) {
        error = "the link's format " + cut(number) + " was never written";
        return false;
    }
    std::string_view rest = fragment.substr(dot + 1);
    std::size_t second = rest.find('.');
    Library scene;
    if (second == std::string_view::npos || !libraryfromname(rest.substr(0, second), scene)) {
        error = "the link names no scene: " +
                inquotes(rest.substr(0, second == std::string_view::npos ? 0 : second)) +
                " is none of glibc, musl and msvcrt";
        return false;
    }
    std::string bytes;
    std::string_view payload = rest.substr(second + 1);
    if (!frombase64url(payload, bytes)) {
        // Every character an address carries, but not a whole coding: a link cut or changed.
        bool carried = payload.find_first_not_of(
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx"
                           "yz0123456789-_") == std::string_view::npos;
        error = carried ? "the link is damaged or cut short"
                        : "the link is damaged: its session holds characters an address does not "
                          "carry as they are";
        return false;
    }
    std::string lines = sceneline(scene);
    if (!decode(bytes, lines, error)) return false;
    text = std::move(lines);
    return true;
}

bool readlink(std::string_view link, int frames, PointerPath& out, std::string& error) {
    std::string text;
    if (!linktext(link, text, error)) return false;
    if (!readpointertext(text, frames, out, error)) {
        error = "the link's session: " + error;
        return false;
    }
    return true;
}

bool readsession(const std::string& name, int frames, PointerPath& out, std::string& error) {
    return islink(name) ? readlink(name, frames, out, error)
                        : readpointerfile(name, frames, out, error);
}
