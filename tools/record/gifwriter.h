#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/picture.h"

struct GifFileType;

// An animated GIF written frame by frame: black and white only, looping forever, every frame
// shown for the same delay. Each frame after the first carries only the rectangle that changed
// since the frame before and is left in place, so a still scene costs almost nothing.
class GifWriter {
public:
    GifWriter() = default;
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;
    ~GifWriter();

    // Writes the header, the palette and the loop extension. Delays are in hundredths of a
    // second. False with the reason when giflib or the stream failed.
    bool begin(std::FILE* out, int width, int height, int delay, std::string& error);
    bool add(const Picture& picture, std::string& error);
    bool finish(std::string& error);

private:
    bool fail(std::string& error);

    std::FILE* out = nullptr;
    GifFileType* gif = nullptr;
    int width = 0;
    int height = 0;
    int delay = 0;
    bool first = true;
    // The picture as the viewer shows it after the last frame written: 0 black, 1 white.
    std::vector<std::uint8_t> viewed;
};
