/*
 * Packs a pointer session into short text in two layouts. Both write a step as differences from
 * the one before, deflate the collected bytes in one go and encode the result as base64url. One
 * layout keeps a step's numbers together; the other first gathers like numbers into four streams,
 * so that similar bytes lie side by side.
 */
#include "bench/deflatelink.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "shared/base64url.h"

namespace {

// A number in 7-bit groups, the sign folded into the lowest bit.
void put(std::string& out, int value) {
    // Adding 1 before negating keeps the lowest int from overflowing. -3 becomes 5 and 3 becomes
    // 6, so -64 to 63 fit in one byte.
    std::uint32_t v = value < 0 ? (static_cast<std::uint32_t>(-(value + 1)) << 1) | 1
                                : static_cast<std::uint32_t>(value) << 1;
    // The high bit says another byte follows: 100 folds to 200 and goes out as 0xC8, 0x01.
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

std::string deflated(const std::string& bytes) {
    z_stream z{};
    // A raw stream, no header or check: the link would carry its own.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // Room for the worst case under the settings above, so the single Z_FINISH call can end the
    // stream.
    std::vector<unsigned char> out(deflateBound(&z, bytes.size()));
    z.next_in = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    std::string result(reinterpret_cast<char*>(out.data()), z.total_out);
    deflateEnd(&z);
    return result;
}

// The streams: 0 gaps and marks, 1 x moves, 2 y moves, 3 later reads.
std::vector<std::string> streams(const PointerPath& path) {
    std::vector<std::string> s(4);
    int frame = -1, x = 0, y = 0;
    std::size_t next = 0;
    for (const FrameReads& r : path.steps) {
        // Restarts up to and including this step's frame go first, each as a 0 and its distance
        // from the last frame written. The step's own gap then counts from the latest restart.
        for (; next < path.restarts.size() && path.restarts[next] <= r.frame; ++next) {
            put(s[0], 0);
            put(s[0], path.restarts[next] - frame);
            frame = path.restarts[next];
        }
        put(s[0], r.frame - frame);
        put(s[1], r.x - x);
        put(s[2], r.y - y);
        bool same = r.x2 == r.x && r.y2 == r.y;
        s[3].push_back(same ? 0 : 1);
        if (!same) {
            put(s[3], r.x2 - r.x);
            put(s[3], r.y2 - r.y);
        }
        frame = r.frame;
        // The next move counts from the later read, not the first.
        x = r.x2;
        y = r.y2;
    }
    for (; next < path.restarts.size(); ++next) {
        put(s[0], 0);
        put(s[0], path.restarts[next] - frame);
        frame = path.restarts[next];
    }
    put(s[0], 0);
    put(s[0], path.lastframe - frame);
    return s;
}

}  // namespace

std::string deflatedplain(const PointerPath& path) {
    // One step's numbers together: the streams read back in step order.
    std::string bytes;
    int frame = -1, x = 0, y = 0;
    for (const FrameReads& r : path.steps) {
        put(bytes, r.frame - frame);
        put(bytes, r.x - x);
        put(bytes, r.y - y);
        bool same = r.x2 == r.x && r.y2 == r.y;
        bytes.push_back(same ? 0 : 1);
        if (!same) {
            put(bytes, r.x2 - r.x);
            put(bytes, r.y2 - r.y);
        }
        frame = r.frame;
        x = r.x2;
        y = r.y2;
    }
    // Unlike the steps, restarts and the last frame go out as plain frame numbers.
    for (int r : path.restarts) put(bytes, r);
    put(bytes, path.lastframe);
    return tobase64url(deflated(bytes));
}

std::string deflatedstreams(const PointerPath& path) {
    std::string bytes;
    for (const std::string& s : streams(path)) {
        // The length goes ahead because the joined bytes show no boundaries.
        put(bytes, static_cast<int>(s.size()));
        bytes += s;
    }
    return tobase64url(deflated(bytes));
}
