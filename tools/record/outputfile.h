#pragma once

#include <cstdio>
#include <string>

// An output that appears whole or not at all: everything goes to a temporary file beside the
// final path, which commit() renames into place. Until then the final path is untouched, and a
// file that was never committed is removed again.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Creates the temporary, which proves the directory takes new files; false with error
    // text (naming the path) when it cannot.
    bool open(const std::string& path, std::string& error);
    std::FILE* stream() { return file; }
    // Flushes, closes and renames; false with error text when any of it failed.
    bool commit(std::string& error);

private:
    std::string path;
    std::string temporary;
    std::FILE* file = nullptr;
};
