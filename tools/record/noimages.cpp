// Image output for builds without giflib and libpng (Debian has neither for MinGW-w64). The
// program refuses --gif and --png before it starts, so these only keep the link whole.

#include "tools/record/gifwriter.h"
#include "tools/record/pngwriter.h"

namespace {

const char* const missing = "not available in this build";

}  // namespace

GifWriter::~GifWriter() = default;

bool GifWriter::begin(std::FILE*, int, int, int, std::string& error) {
    error = std::string("GIF output is ") + missing;
    return false;
}

bool GifWriter::add(const Framebuffer&, std::string& error) {
    error = std::string("GIF output is ") + missing;
    return false;
}

bool GifWriter::finish(std::string& error) {
    error = std::string("GIF output is ") + missing;
    return false;
}

bool writepng(std::FILE*, const Framebuffer&, std::string& error) {
    error = std::string("PNG output is ") + missing;
    return false;
}
