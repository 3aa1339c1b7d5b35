#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// An image for a PNG: width x height pixels, row by row, each 0xAARRGGBB with straight alpha.
// Without alpha the PNG is 8-bit RGB and the top byte is left out; with it, 8-bit RGBA.
struct PngImage {
    int width = 0;
    int height = 0;
    const std::uint32_t* pixels = nullptr;
    bool alpha = false;
};

// Writes the image as a PNG into out; false with the reason when libpng or the stream failed.
bool writepng(std::FILE* out, const PngImage& image, std::string& error);
// The same PNG as bytes; empty when libpng failed.
std::vector<std::uint8_t> pngbytes(const PngImage& image);
