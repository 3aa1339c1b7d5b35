#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the program is, as the window system names and shows it. A program hands it in before
// initwindow; without it a window has a neutral name and no icon of its own.
namespace kit {

struct Identity {
    // The program's name, which names the window's class for the window system: WM_CLASS on X,
    // and on Windows the window class, in Windows' style. Empty: the window system's default.
    std::string name;
    // Draws the program's icon at size x size pixels, row by row, each 0xAARRGGBB with straight
    // alpha. Null: no icon.
    std::vector<std::uint32_t> (*icon)(int size) = nullptr;
};

// From the program's thread, before initwindow.
void identify(const Identity& identity);
// What the program handed in; read by back ends while they open a window.
const Identity& identity();
// The program's icon at size x size pixels, or nothing when it named none (or drew it at
// another size).
std::vector<std::uint32_t> iconpixels(int size);

}  // namespace kit
