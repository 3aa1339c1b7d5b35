/*
 * Turns text into an int or into a quoted snippet for messages, working only on the strings passed
 * in.
 */
#include "tools/record/integer.h"

#include <climits>

bool parseint(const std::string& text, int& out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    // Catches an empty string and a lone "-".
    if (i == text.size()) return false;
    // Accumulated as a negative number, which reaches INT_MIN without overflowing.
    long long value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 - (c - '0');
        // Checking after each digit keeps the next multiplication far inside long long.
        if (value < static_cast<long long>(INT_MIN)) return false;
    }
    if (!negative) {
        // 2147483648 without a minus stops here, since -2147483648 is below -2147483647.
        if (value < -static_cast<long long>(INT_MAX)) return false;
        value = -value;
    }
    out = static_cast<int>(value);
    return true;
}

std::string quoted(const std::string& text) {
    constexpr std::size_t longest = 24;
    std::string shown = text.size() > longest ? text.substr(0, longest) + "..." : text;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return "'" + shown + "'";
}
