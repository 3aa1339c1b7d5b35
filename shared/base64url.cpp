/*
 * Packs bytes into six-bit characters and back. Both directions shift input into a 32-bit word and
 * take output from just above the bits still owed; older bits fall off the top harmlessly, as
 * fewer than eight are pending between input characters.
 */
#include "shared/base64url.h"

#include <cstdint>

namespace {

const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int valueof(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

}  // namespace

std::string tobase64url(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::uint32_t held = 0;
    int bits = 0;
    for (char c : bytes) {
        held = (held << 8) | static_cast<std::uint8_t>(c);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(alphabet[(held >> bits) & 63]);
        }
    }
    // Zeros fill up the last character: the byte 77 gives 19 (T), then its last two bits, 01,
    // become 16 (Q).
    if (bits > 0) out.push_back(alphabet[(held << (6 - bits)) & 63]);
    return out;
}

bool frombase64url(std::string_view text, std::string& bytes) {
    // One character beyond a group of four carries six bits, too few for a byte.
    if (text.size() % 4 == 1) return false;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t held = 0;
    int bits = 0;
    for (char c : text) {
        int v = valueof(c);
        if (v < 0) return false;
        held = (held << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((held >> bits) & 0xff));
        }
    }
    // The bits left over are the last byte's padding: zero, so that one text means one set of
    // bytes.
    if ((held & ((1u << bits) - 1)) != 0) return false;
    bytes = out;
    return true;
}
