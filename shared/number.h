#pragma once

#include <charconv>
#include <string_view>

enum class Number { ok, junk, outofrange };

// Reads a whole decimal int, the one rule for every number either program reads, in options
// and in files: an optional leading minus and decimal digits, nothing else around them, no plus
// sign, space or other base. Leading zeros mean nothing: 016 is 16, never octal. A well-formed
// number beyond int's range is told apart from junk, so a message can say which.
inline Number readint(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    int value = 0;
    auto [stop, code] = std::from_chars(text.data(), end, value);
    if (stop != end || code == std::errc::invalid_argument) return Number::junk;
    if (code == std::errc::result_out_of_range) return Number::outofrange;
    out = value;
    return Number::ok;
}
