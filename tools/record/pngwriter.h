#pragma once

#include <cstdio>
#include <string>

#include "kit/picture.h"

// Writes the picture as an 8-bit RGB PNG; false with error text when libpng failed.
bool writepng(std::FILE* out, const Picture& picture, std::string& error);
