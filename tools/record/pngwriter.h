#pragma once

#include <cstdio>
#include <string>

#include "kit/framebuffer.h"

// Writes the picture as an 8-bit RGB PNG; false with error text when libpng failed.
bool writepng(std::FILE* out, const Framebuffer& picture, std::string& error);
