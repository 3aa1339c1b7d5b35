/*
 * Holds the figures of a determinism run against stored ones and gathers every difference as a
 * line of text, so an empty list means agreement. The plain and the keyed run pass through the
 * same two helpers and differ only in their tables. A fault in one comparison does not stop the
 * next, so positions, pictures and activity are reported together.
 */
#include "tests/determinism/check.h"

#include <cinttypes>
#include <cstdio>

#include "tests/determinism/expected.h"

namespace {

// Padded to sixteen digits, so 1 gives 0x0000000000000001 and figures line up.
std::string hex(std::uint64_t v) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%016" PRIx64, v);
    return text;
}

void compare(const char* what, const std::vector<std::uint64_t>& got,
             const std::uint64_t (&want)[determinismframes / determinismcheckpoint],
             std::vector<std::string>& faults) {
    // want is a reference to an array, not a pointer, so sizeof gives its full length.
    const std::size_t n = sizeof want / sizeof want[0];
    if (got.size() != n) {
        faults.push_back(std::string(what) + ": " + std::to_string(got.size()) +
                         " checkpoints, not " + std::to_string(n));
        // With unequal lengths the loop below could read past the end of got.
        return;
    }
    // Frames count from 0, so with a checkpoint every 500 frames i = 0 names frame 499.
    for (std::size_t i = 0; i < n; ++i)
        if (got[i] != want[i])
            faults.push_back(std::string(what) + " after frame " +
                             std::to_string((i + 1) * determinismcheckpoint - 1) + ": " +
                             hex(got[i]) + ", stored " + hex(want[i]));
}

// For 3000 frames the floor is 750, and a count of exactly 750 passes.
void busy(const DeterminismRun& run, std::vector<std::string>& faults) {
    // A quarter of the frames at least for each, so the run keeps testing what it claims to.
    const int enough = determinismframes / 4;
    if (run.contactframes < enough)
        faults.push_back("only " + std::to_string(run.contactframes) + " frames had contacts");
    if (run.wallframes < enough)
        faults.push_back("only " + std::to_string(run.wallframes) + " frames touched a wall");
    if (run.rodframes < enough)
        faults.push_back("only " + std::to_string(run.rodframes) + " frames stretched the rod");
}

}  // namespace

std::vector<std::string> determinismfaults(const DeterminismRun& run) {
    std::vector<std::string> faults;
    compare("positions", run.positions, expectedpositions, faults);
    compare("picture", run.pictures, expectedpictures, faults);
    busy(run, faults);
    return faults;
}

std::vector<std::string> keyeddeterminismfaults(const DeterminismRun& run) {
    std::vector<std::string> faults;
    compare("positions", run.positions, expectedkeyedpositions, faults);
    compare("picture", run.pictures, expectedkeyedpictures, faults);
    busy(run, faults);
    return faults;
}

std::string determinismfigures(const DeterminismRun& run) {
    std::string text = "positions:";
    for (std::uint64_t v : run.positions) text += " " + hex(v);
    text += "\npictures:";
    for (std::uint64_t v : run.pictures) text += " " + hex(v);
    text += "\ncontact frames " + std::to_string(run.contactframes) + ", wall frames " +
            std::to_string(run.wallframes) + ", rod frames " + std::to_string(run.rodframes) + "\n";
    return text;
}
