#pragma once

#include <cstdio>
#include <string>

#include "kit/framebuffer.h"

// Writes the picture as an 8-bit RGB PNG; false with the reason when libpng or the stream failed.
bool writepng(std::FILE* out, const Framebuffer& picture, std::string& error);
