#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// An adaptive binary range coder: each bit is coded under a probability that learns from the
// bits coded under it before, so a bit that is nearly always the same costs a small fraction of
// a bit. Values are coded bit by bit with the models below.

// The odds of one kind of bit, learnt as bits come: at first the share of each among the bits
// seen, so a few bits teach it much, then a mean over the last `remembered` or so, so it follows
// a change.
class BitModel {
public:
    static constexpr int remembered = 64;
    // The chance of a 0, in 1/65536ths, never 0 nor 65536.
    std::uint32_t zero() const { return static_cast<std::uint32_t>(p); }
    void learn(int bit) {
        if (seen < remembered) ++seen;
        int target = bit ? 0 : 65536;
        p += (target - p) / (seen + 1);
        p = p < 64 ? 64 : p > 65472 ? 65472 : p;
    }

private:
    int p = 32768;
    int seen = 0;
};

class RangeEncoder {
public:
    void bit(BitModel& model, int bit);
    // A bit of even odds, learnt from nothing.
    void plainbit(int bit);
    // The bytes so far, closed with the shortest tail that decodes them; no more bits after.
    std::string finish();

private:
    void shift();

    std::uint64_t low = 0;
    std::uint32_t range = 0xffffffffu;
    // A byte held back until a carry can no longer reach it, and the 0xff bytes after it.
    std::uint8_t cache = 0;
    std::uint64_t pending = 0;
    bool first = true;
    std::string out;
};

// Reads what RangeEncoder wrote. Bytes past the end read as 0, as the encoder's shortened tail
// has it; so any input decodes to some bits, and what they are worth is for the reader to check.
class RangeDecoder {
public:
    explicit RangeDecoder(std::string_view in);
    int bit(BitModel& model);
    int plainbit();

private:
    std::uint8_t next();
    void normalize();

    std::string_view in;
    std::size_t position = 0;
    std::uint32_t range = 0xffffffffu;
    std::uint32_t code = 0;
};

// Whole numbers from 0 up, bit by bit: how many bits, in unary, then the bits under the top one,
// each kind under a model of its own so that the usual sizes cost little. At most `widest` bits,
// so any value below 2^widest - 1.
class CountModel {
public:
    static constexpr int widest = 24;
    void encode(RangeEncoder& out, std::uint32_t value);
    // False where the input names a value wider than `widest` bits.
    bool decode(RangeDecoder& in, std::uint32_t& value);

private:
    BitModel longer[widest];
    // The two bits under the top one for each width as a small tree; those below, one model a
    // place, so that a grid of coarse steps (every other value) is learnt too.
    BitModel high[widest][3];
    BitModel low[widest][widest];
};

// Signed whole numbers: zero or not, the sign, then the size less one as a count.
class SignedModel {
public:
    void encode(RangeEncoder& out, int value);
    bool decode(RangeDecoder& in, int& value);

private:
    BitModel zero, negative;
    CountModel size;
};
