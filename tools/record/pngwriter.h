#pragma once

#include <cstdio>
#include <string>

#include "kit/picture.h"

// Writes the picture as an 8-bit RGB PNG; false with the reason when libpng or the stream failed.
bool writepng(std::FILE* out, const Picture& picture, std::string& error);
