/*
 * Turns pointer file text into a list of the frames where the pointer moves, and looks positions
 * up in it. Lines go one at a time through PointerFileReader::add, which checks each and folds it
 * into the kept path; parsepointerpath feeds it from a string, readpointerfile from a stream read
 * in blocks. Both hand the path out only after the last line has passed, so a failure leaves the
 * caller's path as it was. The search in pointerat relies on the increasing frame order that add
 * enforces.
 */
#include "tools/record/pointerpath.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/scene.h"
#include "tools/record/message.h"
#include "tools/record/number.h"

namespace {

// '\r' counts as blank, so lines ending in CRLF read like the others.
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The views point into the line's own characters, so they must not outlive it.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

}  // namespace

bool PointerFileReader::add(std::string_view line, std::string& error) {
    // Blank and comment lines count too, so an error names the line an editor would show.
    ++number;
    line = line.substr(0, line.find('#'));
    std::vector<std::string_view> w = words(line);
    if (w.empty()) return true;
    std::string where = "line " + std::to_string(number) + ": ";
    if (w.size() != 3) {
        error = where + "expected FRAME X Y, three integers, but found " +
                std::to_string(w.size()) + " word" + (w.size() == 1 ? "" : "s");
        return false;
    }
    const char* names[] = {"FRAME", "X", "Y"};
    int v[3];
    for (int k = 0; k < 3; ++k) {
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
                        std::to_string((k == 1 ? width : height) - 1) + ")";
            return false;
        }
    }
    PointerStep step{v[0], v[1], v[2]};
    if (step.frame < 0) {
        error = where + "FRAME " + std::string(w[0]) + " is negative; frames count from 0";
        return false;
    }
    // An equal frame passes: after frame 5, another 5 is taken and a 4 refused.
    if (step.frame < lastframe) {
        error = where + "FRAME " + std::string(w[0]) + " comes after FRAME " +
                std::to_string(lastframe) + " on line " + std::to_string(lastline) +
                "; frames must not decrease";
        return false;
    }
    if (step.x < 0 || step.x >= width) {
        error = where + "X " + std::string(w[1]) + " is outside the window (0.." +
                std::to_string(width - 1) + ")";
        return false;
    }
    if (step.y < 0 || step.y >= height) {
        error = where + "Y " + std::string(w[2]) + " is outside the window (0.." +
                std::to_string(height - 1) + ")";
        return false;
    }
    // Noted before the cut at `frames`, so the order is still checked among lines that are not
    // kept.
    lastframe = step.frame;
    lastline = number;
    if (step.frame >= frames) return true;

    // Only change points are kept: a later line of the same frame replaces the step, and a step
    // to where the pointer already is goes.
    std::vector<PointerStep>& steps = kept.steps;
    // Popping first makes the comparison below look at the position before this frame. With steps
    // 0: 10,10 and 5: 20,20, a line "5 10 10" removes the second and adds nothing, since the
    // pointer is at 10,10 already.
    if (!steps.empty() && steps.back().frame == step.frame) steps.pop_back();
    Pointer before = steps.empty() ? Pointer{0, 0} : Pointer{steps.back().x, steps.back().y};
    if (step.x != before.x || step.y != before.y) steps.push_back(step);
    return true;
}

bool parsepointerpath(const std::string& text, PointerPath& out, std::string& error) {
    PointerFileReader reader;
    std::string_view rest = text;
    for (;;) {
        // Without a newline, `end` is npos and the whole rest is the last line; after a final
        // newline that rest is empty and passes as blank.
        std::size_t end = rest.find('\n');
        if (!reader.add(rest.substr(0, end), error)) return false;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    out = reader.path();
    return true;
}

bool readpointerfile(const std::string& path, int frames, PointerPath& out, std::string& error) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        error = "cannot read " + shown(path) + ": " + std::strerror(errno);
        return false;
    }
    PointerFileReader reader(frames);
    std::string line;
    char buffer[65536];
    bool ok = true;
    std::size_t n;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        std::string_view chunk(buffer, n);
        while (ok && !chunk.empty()) {
            std::size_t end = chunk.find('\n');
            line.append(chunk.substr(0, end));
            // Checked before the newline is looked at, so a line that never ends stops here
            // instead of growing. The reader has not counted this line yet, hence the + 1.
            if (line.size() > longestline) {
                error = "line " + std::to_string(reader.lines() + 1) + ": longer than " +
                        std::to_string(longestline) + " bytes";
                ok = false;
                break;
            }
            // The unfinished line stays in `line`, and the next block continues it.
            if (end == std::string_view::npos) break;
            ok = reader.add(line, error);
            line.clear();
            chunk.remove_prefix(end + 1);
        }
    }
    // Saved first, because fclose may change errno.
    int saved = errno;
    bool failed = ok && std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
        error = "cannot read " + shown(path) + ": " + std::strerror(saved);
        return false;
    }
    if (ok) ok = reader.add(line, error);
    if (!ok) {
        error = shown(path) + " " + error;
        return false;
    }
    out = reader.path();
    return true;
}

Pointer pointerat(const PointerPath& path, int frame) {
    // Finds the first step after `frame`; the one before it is in force. With steps at 3 and 8,
    // frame 7 gets the step of 3 and frame 8 its own.
    auto after = std::upper_bound(path.steps.begin(), path.steps.end(), frame,
                                  [](int f, const PointerStep& s) { return f < s.frame; });
    if (after == path.steps.begin()) return Pointer{0, 0};
    const PointerStep& s = *(after - 1);
    return Pointer{s.x, s.y};
}
