#include "shared/systemtext.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// Trailing characters from the set, so the text ends where the words do.
std::string trimmed(std::string s, const char* set) {
    std::size_t end = s.find_last_not_of(set);
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

}  // namespace

std::string systemtext(unsigned long code) {
    char* text = nullptr;
    DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string s = n ? std::string(text, n) : "Windows error " + std::to_string(code) + ".";
    LocalFree(text);
    // The system ends its texts with a line break.
    return trimmed(s, "\r\n ");
}

std::string systemclause(unsigned long code) {
    return trimmed(systemtext(code), "\r\n .");
}
