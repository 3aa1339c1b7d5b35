#pragma once

#include <charconv>
#include <string_view>

enum class Number { ok, junk, outofrange };

// Reads a whole decimal int: an optional leading minus and digits, nothing else around them.
// A well-formed number beyond int's range is told apart from junk, so a message can say which.
inline Number readint(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    int value = 0;
    auto [stop, code] = std::from_chars(text.data(), end, value);
    if (stop != end || code == std::errc::invalid_argument) return Number::junk;
    if (code == std::errc::result_out_of_range) return Number::outofrange;
    out = value;
    return Number::ok;
}
