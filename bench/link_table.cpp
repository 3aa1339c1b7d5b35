// Prints, as a Markdown table, how long a link is against how long its session is, for each
// kind of hand and length, beside what deflate makes of the same session, and how long making
// and reading the link of each ten-minute session take.

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/deflatelink.h"
#include "bench/handsessions.h"
#include "shared/sessionlink.h"

namespace {

// The fastest of a few runs, in milliseconds.
template <typename Work>
double fastest(Work work) {
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (took.count() < best) best = took.count();
    }
    return best;
}

}  // namespace

int main() {
    std::printf(
        "| session | length | pointer file lines | link's fragment | deflate, one stream | "
        "deflate, four streams |\n|---|---:|---:|---:|---:|---:|\n");
    std::string times;
    for (Hand hand : {Hand::mouse, Hand::finger, Hand::resting}) {
        for (int seconds : {10, 60, 600}) {
            std::string text = handsession(hand, seconds * 100);
            PointerPath path = handpath(hand, seconds * 100);
            int lines = 0;
            for (char c : text) lines += c == '\n';
            std::string fragment, error, link;
            if (!sessionfragment(path, fragment, error)) {
                std::fprintf(stderr, "link-table: %s\n", error.c_str());
                return 1;
            }
            // The deflated forms carry the same "vt1.glibc." in front, for a fair count.
            std::size_t head = fragment.rfind('.') + 1;
            std::printf("| %s | %d s | %d | %zu | %zu | %zu |\n", handname(hand), seconds, lines,
                        fragment.size(), head + deflatedplain(path).size(),
                        head + deflatedstreams(path).size());
            if (seconds != 600) continue;
            sessionlink(path, defaultpage, link, error);
            PointerPath back;
            double make = fastest([&] { sessionlink(path, defaultpage, link, error); });
            double read = fastest([&] { readlink(link, 0, back, error); });
            char row[200];
            std::snprintf(row, sizeof row, "| %s | %zu | %.1f ms | %.1f ms |\n", handname(hand),
                          path.steps.size(), make, read);
            times += row;
        }
    }
    std::printf(
        "\n| ten minutes of | steps | making the link | reading it |\n|---|---:|---:|---:|\n%s",
        times.c_str());
}
