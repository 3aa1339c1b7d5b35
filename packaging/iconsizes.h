// The sizes, in pixels, of the icon's PNGs: the desktop's hicolor sizes, also in the .ico.
#pragma once

#include <array>

constexpr std::array<int, 7> iconsizes{16, 24, 32, 48, 64, 128, 256};
