#include "shared/rangecoder.h"

namespace {

// The range is kept above 2^24, so each bit's split of it keeps 8 bits of precision.
constexpr std::uint32_t top = 1u << 24;

}  // namespace

void RangeEncoder::bit(BitModel& model, int bit) {
    std::uint32_t split = (range >> 16) * model.zero();
    if (bit) {
        low += split;
        range -= split;
    } else {
        range = split;
    }
    model.learn(bit);
    while (range < top) {
        range <<= 8;
        shift();
    }
}

void RangeEncoder::plainbit(int bit) {
    range >>= 1;
    if (bit) low += range;
    while (range < top) {
        range <<= 8;
        shift();
    }
}

// Moves the top byte of `low` out, holding it while a carry could still change it.
void RangeEncoder::shift() {
    if (low < 0xff000000u || low > 0xffffffffu) {
        std::uint8_t carry = static_cast<std::uint8_t>(low >> 32);
        // The very first byte is always 0 and goes unwritten; the decoder starts from it.
        if (!first) out.push_back(static_cast<char>(cache + carry));
        first = false;
        for (; pending > 0; --pending) out.push_back(static_cast<char>(0xff + carry));
        cache = static_cast<std::uint8_t>(low >> 24);
    } else {
        ++pending;
    }
    low = (low & 0x00ffffffu) << 8;
}

std::string RangeEncoder::finish() {
    // Any number in [low, low + range) decodes to the same bits; the one with the most trailing
    // zero bits leaves the most zero bytes at the end, which need not be written.
    for (int zeros = 32; zeros > 0; --zeros) {
        std::uint64_t mask = (std::uint64_t{1} << zeros) - 1;
        std::uint64_t rounded = (low + mask) & ~mask;
        if (rounded < low + range) {
            low = rounded;
            break;
        }
    }
    for (int i = 0; i < 5; ++i) shift();
    while (!out.empty() && out.back() == '\0') out.pop_back();
    return out;
}

RangeDecoder::RangeDecoder(std::string_view in) : in(in) {
    for (int i = 0; i < 4; ++i) code = (code << 8) | next();
}

std::uint8_t RangeDecoder::next() {
    std::uint8_t byte = position < in.size() ? static_cast<std::uint8_t>(in[position]) : 0;
    ++position;
    return byte;
}

void RangeDecoder::normalize() {
    while (range < top) {
        range <<= 8;
        code = (code << 8) | next();
    }
}

int RangeDecoder::bit(BitModel& model) {
    std::uint32_t split = (range >> 16) * model.zero();
    int bit = code >= split;
    if (bit) {
        code -= split;
        range -= split;
    } else {
        range = split;
    }
    model.learn(bit);
    normalize();
    return bit;
}

int RangeDecoder::plainbit() {
    range >>= 1;
    int bit = code >= range;
    if (bit) code -= range;
    normalize();
    return bit;
}

void CountModel::encode(RangeEncoder& out, std::uint32_t value) {
    std::uint32_t v = value + 1;
    int width = 0;
    while ((v >> (width + 1)) != 0) ++width;
    for (int i = 0; i < width; ++i) out.bit(longer[i], 1);
    if (width < widest) out.bit(longer[width], 0);
    // The two bits under the top one, as a small tree, then the rest.
    int node = 0;
    for (int i = width - 1; i >= 0; --i) {
        int b = (v >> i) & 1;
        int below = width - 1 - i;
        if (below < 2) {
            out.bit(high[width][node], b);
            node = node * 2 + 1 + b;
        } else {
            out.bit(low[width][i], b);
        }
    }
}

bool CountModel::decode(RangeDecoder& in, std::uint32_t& value) {
    int width = 0;
    while (width < widest && in.bit(longer[width])) ++width;
    if (width >= widest) return false;
    std::uint32_t v = 1;
    int node = 0;
    for (int i = width - 1; i >= 0; --i) {
        int below = width - 1 - i;
        int b;
        if (below < 2) {
            b = in.bit(high[width][node]);
            node = node * 2 + 1 + b;
        } else {
            b = in.bit(low[width][i]);
        }
        v = (v << 1) | static_cast<std::uint32_t>(b);
    }
    value = v - 1;
    return true;
}

void SignedModel::encode(RangeEncoder& out, int value) {
    out.bit(zero, value == 0);
    if (value == 0) return;
    out.bit(negative, value < 0);
    size.encode(out, static_cast<std::uint32_t>(value < 0 ? -value : value) - 1);
}

bool SignedModel::decode(RangeDecoder& in, int& value) {
    if (in.bit(zero)) {
        value = 0;
        return true;
    }
    int sign = in.bit(negative);
    std::uint32_t magnitude = 0;
    if (!size.decode(in, magnitude)) return false;
    int v = static_cast<int>(magnitude) + 1;
    value = sign ? -v : v;
    return true;
}
