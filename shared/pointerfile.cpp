/*
 * Reads the text of a pointer file into a PointerPath and writes such text from frame reads. On
 * the way in, PointerFileStream gathers pieces into lines, PointerFileReader checks each line and
 * updates the path, and the stream then compares the path's last frame with the run's limits. The
 * caller must finish with end, which reads a last line that has no line break. On the way out,
 * PointerFileText remembers the last reads and the last frame written, so that frames with the
 * pointer at rest need a line only for the last of them.
 */
#include "shared/pointerfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shared/message.h"
#include "shared/number.h"

namespace {

// The carriage return counts as blank, so lines that end in CR LF read like those that end in LF
// alone.
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The words are views into the line's own characters and hold only as long as those do.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        // Blanks at the end of a line leave start at its end, which must not count as an empty
        // word.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

}  // namespace

// Takes one line. Apart from the line count, the reader's state changes only once the whole line
// has passed its checks.
bool PointerFileReader::add(std::string_view line, std::string& error) {
    // Blank lines and comments count too, so that error texts give the line's place in the file.
    ++number;
    // A byte order mark, as Windows' Notepad writes, is no part of the first line.
    if (number == 1 && line.substr(0, 3) == "\xef\xbb\xbf") line.remove_prefix(3);
    // Without a '#', find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::vector<std::string_view> w = words(line);
    if (w.empty()) return true;
    std::string where = "line " + std::to_string(number) + ": ";
    if (w[0] == "SCENE") {
        // lastline stays 0 through blank lines and comments, so those may stand before SCENE; a
        // second SCENE is refused here as well.
        if (lastline > 0) {
            error = where + "SCENE comes after line " + std::to_string(lastline) +
                    "; it must come before every other line";
            return false;
        }
        if (w.size() != 2) {
            error = where + "expected SCENE NAME, one name, but found " +
                    std::to_string(w.size() - 1) + " words";
            return false;
        }
        if (!libraryfromname(w[1], kept.scene)) {
            error = where + "SCENE " + inquotes(w[1]) + " is none of glibc, musl and msvcrt";
            return false;
        }
        lastline = number;
        return true;
    }
    if (w[0] == "RESTART") return restart(w, where, error);
    if (w[0] == "BACK") return back(w, where, error);
    if (w.size() != 3 && w.size() != 5) {
        error = where +
                "expected FRAME X Y or FRAME X Y X2 Y2, three or five integers, but found " +
                std::to_string(w.size()) + " word" + (w.size() == 1 ? "" : "s");
        return false;
    }
    // Both arrays run in step with the words of the line, so k picks the name and the limit for an
    // error text.
    const char* names[] = {"FRAME", "X", "Y", "X2", "Y2"};
    // The window's extent along each value's axis; the frame has none.
    const int extent[] = {0, pointerfilewidth, pointerfileheight, pointerfilewidth,
                          pointerfileheight};
    int v[5];
    for (std::size_t k = 0; k < w.size(); ++k) {
        Number read = readint(w[k], v[k]);
        if (read == Number::junk) {
            error = where + names[k] + " " + inquotes(w[k]) + " is not an integer";
            return false;
        }
        // Digits beyond int's range: said as what they are, a number out of range.
        if (read == Number::outofrange) {
            bool negative = w[k][0] == '-';
            if (k == 0)
                error = where + "FRAME " + cut(w[k]) +
                        (negative ? " is negative; frames count from 0"
                                  : " is out of range (0.." + std::to_string(INT_MAX) + ")");
            else
                error = where + names[k] + " " + cut(w[k]) + " is outside the window (0.." +
                        std::to_string(extent[k] - 1) + ")";
            return false;
        }
    }
    // The short form repeats its position: "5 10 20" is read as 5 10 20 10 20.
    if (w.size() == 3) {
        v[3] = v[1];
        v[4] = v[2];
    }
    FrameReads step{v[0], v[1], v[2], v[3], v[4]};
    if (step.frame < 0) {
        error = where + "FRAME " + std::string(w[0]) + " is negative; frames count from 0";
        return false;
    }
    if (!follows(step.frame, "FRAME", w[0], where, error)) return false;
    // Only the values written are checked, as the short form's copies equal them. An X of 800 is
    // refused, since 799 is the last column.
    for (std::size_t k = 1; k < w.size(); ++k)
        if (v[k] < 0 || v[k] >= extent[k]) {
            error = where + names[k] + " " + std::string(w[k]) + " is outside the window (0.." +
                    std::to_string(extent[k] - 1) + ")";
            return false;
        }
    lastframe = step.frame;
    lastline = number;
    namedby = "FRAME";
    // Set even for a frame past the run, whose step is not kept: the stream learns from it that
    // the run's end is reached.
    kept.lastframe = step.frame;
    if (step.frame >= frames) return true;

    // Only change points are kept: a later line of the same frame replaces the step, and a step
    // to where the pointer already is goes.
    std::vector<FrameReads>& steps = kept.steps;
    // The replaced step goes first, so that the new one is compared with the reads before this
    // frame. If "3 10 10" opens the file and "3 0 0" follows, the path is left with no step, as
    // the pointer starts at 0, 0.
    if (!steps.empty() && steps.back().frame == step.frame) steps.pop_back();
    FrameReads before = steps.empty() ? FrameReads{} : steps.back();
    if (step.x != before.x || step.y != before.y || step.x2 != before.x2 || step.y2 != before.y2)
        steps.push_back(step);
    return true;
}

bool PointerFileReader::framenumber(const std::vector<std::string_view>& w, const char* word,
                                    const std::string& where, int& frame,
                                    std::string& error) const {
    if (w.size() != 2) {
        error = where + "expected " + word + " FRAME, one integer, but found " +
                std::to_string(w.size() - 1) + " words";
        return false;
    }
    Number read = readint(w[1], frame);
    if (read == Number::junk) {
        error = where + word + " " + inquotes(w[1]) + " is not an integer";
        return false;
    }
    // The order matters: frame is looked at only when readint did not report the number as out of
    // range.
    if (read == Number::outofrange || frame < 0) {
        error = where + word + " " + cut(w[1]) +
                (w[1][0] == '-' ? " is negative; frames count from 0"
                                : " is out of range (0.." + std::to_string(INT_MAX) + ")");
        return false;
    }
    return true;
}

bool PointerFileReader::restart(const std::vector<std::string_view>& w, const std::string& where,
                                std::string& error) {
    int frame = 0;
    if (!framenumber(w, "RESTART", where, frame, error)) return false;
    if (!follows(frame, "RESTART", w[1], where, error)) return false;
    lastframe = frame;
    lastline = number;
    namedby = "RESTART";
    kept.lastframe = frame;
    std::vector<int>& restarts = kept.restarts;
    // Frames come in order, so looking at the last entry is enough to keep each restart once.
    if (frame < frames && (restarts.empty() || restarts.back() != frame)) restarts.push_back(frame);
    return true;
}

// Does not ask follows, as this is the one line whose frame may be lower than those before it.
bool PointerFileReader::back(const std::vector<std::string_view>& w, const std::string& where,
                             std::string& error) {
    int frame = 0;
    if (!framenumber(w, "BACK", where, frame, error)) return false;
    // What was played of the frame and those after it goes; the reads before it hold on.
    std::vector<FrameReads>& steps = kept.steps;
    // The steps are sorted by frame, so a binary search finds the first to drop: of steps at 2, 5
    // and 9, BACK 5 leaves the one at 2.
    auto from = std::lower_bound(steps.begin(), steps.end(), frame,
                                 [](const FrameReads& s, int f) { return s.frame < f; });
    steps.erase(from, steps.end());
    std::vector<int>& restarts = kept.restarts;
    restarts.erase(std::lower_bound(restarts.begin(), restarts.end(), frame), restarts.end());
    kept.backs.push_back(frame);
    // Later lines go on from the frame; the session reaches the one before it.
    lastframe = frame;
    lastline = number;
    namedby = "BACK";
    // BACK 0 gives -1, the same as a path in which no frame was named.
    kept.lastframe = frame - 1;
    return true;
}

// An equal frame passes, so that a line can replace an earlier one or follow a RESTART or BACK of
// its frame. lastframe starts at -1, so a first frame of 0 passes too.
bool PointerFileReader::follows(int frame, const char* word, std::string_view written,
                                const std::string& where, std::string& error) const {
    if (frame >= lastframe) return true;
    error = where + word + " " + std::string(written) + " comes after " + namedby + " " +
            std::to_string(lastframe) + " on line " + std::to_string(lastline) +
            "; frames must not decrease";
    return false;
}

// With no run given the reader gets INT_MAX as its bound, while the stream's own frames stays 0 or
// less and selects the longestreplay check.
PointerFileStream::PointerFileStream(int frames)
    : frames(frames), reader(frames > 0 ? frames : INT_MAX) {}

// Adds 1 to the count because the reader has not been given this line yet.
bool PointerFileStream::toolong(std::string& error) const {
    if (partial.size() <= longestline) return false;
    error = "line " + std::to_string(reader.lines() + 1) + ": longer than " +
            std::to_string(longestline) + " bytes";
    return true;
}

bool PointerFileStream::add(std::string_view piece, std::string& error) {
    while (!past && !piece.empty()) {
        // Without a line break end is npos, and the rest waits in partial for the next piece. One
        // byte over the limit is let in so that toolong can notice: with 4000 bytes held and 200
        // more to come, 97 are added, which makes 4097.
        std::size_t end = piece.find('\n');
        // Only as much as a line may hold is kept of a line that has not ended yet.
        partial.append(piece.substr(0, std::min(end, longestline + 1 - partial.size())));
        if (toolong(error)) return false;
        if (end == std::string_view::npos) break;
        if (!line(error)) return false;
        piece.remove_prefix(end + 1);
    }
    return true;
}

bool PointerFileStream::line(std::string& error) {
    bool ok = reader.add(partial, error);
    partial.clear();
    if (!ok) return false;
    int last = reader.path().lastframe;
    if (last != seen) {
        seen = last;
        since = reader.lines();
    }
    // Made only for a fault: a line read well costs no string.
    auto where = [this] { return "line " + std::to_string(reader.lines()) + ": "; };
    // A run of 100 frames ends with frame 99, so a line that takes the path to frame 100 ends the
    // reading.
    if (frames > 0 && last >= frames) {
        past = true;
    } else if (frames <= 0 && last >= longestreplay) {
        error = where() + reader.named() + " " + std::to_string(reader.namedframe()) +
                " is past a day of play, the longest replay (" + std::to_string(longestreplay) +
                " frames)";
        return false;
    } else if (reader.lines() - since > stalled) {
        error =
            where() + "more than " + std::to_string(stalled) + " lines in a row name no new frame";
        return false;
    }
    return true;
}

bool PointerFileStream::end(std::string& error) {
    if (past) return true;
    // What follows the last line break is a line only when it holds something.
    if (!partial.empty() && !line(error)) return false;
    // A file that names no frame was never played (a recording killed in its first moments), so
    // it says nothing of how far to run.
    if (frames <= 0 && reader.path().lastframe < 0) {
        error = "names no frame: nothing was recorded in it";
        return false;
    }
    return true;
}

// out is assigned only after the whole text was read well; on a fault it keeps what it had.
bool readpointertext(std::string_view text, int frames, PointerPath& out, std::string& error) {
    PointerFileStream stream(frames);
    if (!stream.add(text, error) || !stream.end(error)) return false;
    out = stream.path();
    return true;
}

bool readpointerfile(const std::string& path, int frames, PointerPath& out, std::string& error) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        error = "cannot read " + shown(path) + ": " + std::strerror(errno);
        return false;
    }
    PointerFileStream stream(frames);
    char buffer[65536];
    bool ok = true;
    std::size_t n;
    // enough is asked before each fread, so nothing more is read once the run's end is known.
    while (ok && !stream.enough() && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        ok = stream.add(std::string_view(buffer, n), error);
    // Saved before fclose, which may change errno. fread gives 0 both at the end and on an error,
    // so ferror has to tell them apart.
    int saved = errno;
    bool failed = ok && std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
        error = "cannot read " + shown(path) + ": " + std::strerror(saved);
        return false;
    }
    if (!ok || !stream.end(error)) {
        error = shown(path) + " " + error;
        return false;
    }
    out = stream.path();
    return true;
}

std::string sceneline(Library scene) {
    return std::string("SCENE ") + libraryname(scene) + "\n";
}

std::string pointerline(const FrameReads& r) {
    std::string line =
        std::to_string(r.frame) + " " + std::to_string(r.x) + " " + std::to_string(r.y);
    if (r.x2 != r.x || r.y2 != r.y) line += " " + std::to_string(r.x2) + " " + std::to_string(r.y2);
    return line + "\n";
}

// Appends up to three lines for one frame.
void PointerFileText::add(const FrameReads& reads, std::string& text) {
    if (reads.frame >= longestreplay) return;
    // BACK has to come before RESTART: on reading, BACK drops the restarts at its frame and later,
    // and would take this one with it.
    if (reads.back) text += "BACK " + std::to_string(reads.frame) + "\n";
    if (reads.restart) text += "RESTART " + std::to_string(reads.frame) + "\n";
    text += pointerline(reads);
    last = reads;
    // The flags belong to this frame alone, while reach uses the reads again for a later one.
    last.restart = false;
    last.back = false;
    // Falls after a going back, so reach goes on from the frame replayed, not from the highest
    // ever written.
    written = reads.frame;
}

// ended is a count, so the last frame is one less: after a line for frame 4, an ended of 10 writes
// frame 9 with the same reads. The cap makes 8639999 the last frame that can be named.
void PointerFileText::reach(int ended, std::string& text) {
    ended = std::min(ended, longestreplay);
    if (ended - 1 <= written) return;
    last.frame = ended - 1;
    text += pointerline(last);
    written = last.frame;
}

// The frames go first, since reach measures from the last line written and repeats its reads.
bool PointerFileText::add(const std::vector<FrameReads>& reads, int ended, std::string& text) {
    for (const FrameReads& r : reads) add(r, text);
    reach(ended, text);
    return ended <= longestreplay;
}
