#include "shared/message.h"

std::string shown(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string cut(std::string_view text) {
    constexpr std::size_t longest = 24;
    if (text.size() > longest) return shown(text.substr(0, longest)) + "...";
    return shown(text);
}

std::string inquotes(std::string_view text) {
    return "'" + cut(text) + "'";
}
