#include "kit/identity.h"

namespace kit {
namespace {

Identity given;

}  // namespace

// Set before initwindow starts any window thread, which reads it only after.
void identify(const Identity& identity) {
    given = identity;
}

const Identity& identity() {
    return given;
}

std::vector<std::uint32_t> iconpixels(int size) {
    if (!given.icon || size <= 0) return {};
    std::vector<std::uint32_t> pixels = given.icon(size);
    if (pixels.size() != static_cast<std::size_t>(size) * static_cast<std::size_t>(size)) return {};
    return pixels;
}

}  // namespace kit
