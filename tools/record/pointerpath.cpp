#include "tools/record/pointerpath.h"

#include <algorithm>

#include "app/scene.h"
#include "tools/record/integer.h"

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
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

bool parsepointerpath(const std::string& text, PointerPath& out, std::string& error) {
    PointerPath path;
    int lastline = 0;
    std::size_t begin = 0;
    for (int number = 1; begin <= text.size(); ++number) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        line = line.substr(0, line.find('#'));
        std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        std::string where = "line " + std::to_string(number) + ": ";
        if (w.size() != 3) {
            error = where + "expected FRAME X Y, three integers, but found " +
                    std::to_string(w.size()) + " word" + (w.size() == 1 ? "" : "s");
            return false;
        }
        const char* names[] = {"FRAME", "X", "Y"};
        int v[3];
        for (int k = 0; k < 3; ++k) {
            if (!parseint(w[k], v[k])) {
                error = where + names[k] + " " + quoted(w[k]) + " is not an integer";
                return false;
            }
        }
        PointerStep step{v[0], v[1], v[2]};
        if (step.frame < 0) {
            error = where + "FRAME " + w[0] + " is negative; frames count from 0";
            return false;
        }
        if (!path.steps.empty() && step.frame < path.steps.back().frame) {
            error = where + "FRAME " + w[0] + " comes after FRAME " +
                    std::to_string(path.steps.back().frame) + " on line " +
                    std::to_string(lastline) + "; frames must not decrease";
            return false;
        }
        if (step.x < 0 || step.x >= width) {
            error = where + "X " + w[1] + " is outside the window (0.." +
                    std::to_string(width - 1) + ")";
            return false;
        }
        if (step.y < 0 || step.y >= height) {
            error = where + "Y " + w[2] + " is outside the window (0.." +
                    std::to_string(height - 1) + ")";
            return false;
        }
        path.steps.push_back(step);
        lastline = number;
    }
    out = std::move(path);
    return true;
}

Pointer pointerat(const PointerPath& path, int frame) {
    auto after = std::upper_bound(path.steps.begin(), path.steps.end(), frame,
                                  [](int f, const PointerStep& s) { return f < s.frame; });
    if (after == path.steps.begin()) return Pointer{0, 0};
    const PointerStep& s = *(after - 1);
    return Pointer{s.x, s.y};
}
