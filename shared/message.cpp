#include "shared/message.h"

namespace {

const char hex[] = "0123456789abcdef";

// The length of the valid UTF-8 sequence at the start of `text` and the code point it encodes;
// 0 where the first byte starts none (a stray byte, an overlong form, a surrogate, a cut end).
std::size_t utf8(std::string_view text, char32_t& point) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    std::size_t length = lead >= 0xf0 && lead <= 0xf4   ? 4
                         : lead >= 0xe0 && lead <= 0xef ? 3
                         : lead >= 0xc2 && lead <= 0xdf ? 2
                                                        : 0;
    if (length == 0 || text.size() < length) return 0;
    point = lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) return 0;
        point = point << 6 | (byte(i) & 0x3f);
    }
    if ((length == 3 && point < 0x800) || (length == 4 && (point < 0x10000 || point > 0x10ffff)) ||
        (point >= 0xd800 && point <= 0xdfff))
        return 0;
    return length;
}

// Characters that a terminal acts on or that reorder or hide the text around them: the C1
// controls, the byte order mark, and the bidirectional marks, embeddings, overrides and isolates.
bool hidden(char32_t point) {
    return (point >= 0x80 && point <= 0x9f) || point == 0x61c || point == 0x200e ||
           point == 0x200f || (point >= 0x202a && point <= 0x202e) ||
           (point >= 0x2066 && point <= 0x2069) || point == 0xfeff;
}

}  // namespace

std::string shown(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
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
        } else if (byte < 0x80) {
            out += c;
        } else {
            char32_t point = 0;
            std::size_t length = utf8(text.substr(i), point);
            if (length == 0) {
                // A byte of no character: a terminal in an 8-bit code would take 0x9b as CSI.
                out += "\\x";
                out += hex[byte >> 4];
                out += hex[byte & 15];
            } else if (hidden(point)) {
                out += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4) out += hex[(point >> shift) & 15];
                i += length;
                continue;
            } else {
                out += text.substr(i, length);
                i += length;
                continue;
            }
        }
        ++i;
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
