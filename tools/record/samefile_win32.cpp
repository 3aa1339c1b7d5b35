// samefile on Windows, where stat() gives no inode: two existing paths are one file when the
// volume and the file index agree; otherwise the full paths are compared, ignoring case as
// Windows names do.

#include "tools/record/samefile.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

struct Identity {
    DWORD volume;
    DWORD high;
    DWORD low;
};

bool identify(const std::string& path, Identity& id) {
    // Backup semantics let a directory be opened too; no access is asked for.
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (ok) id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return ok;
}

std::string fullpath(const std::string& path) {
    char buffer[MAX_PATH];
    DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, buffer, nullptr);
    if (n == 0 || n >= MAX_PATH) return path;
    std::string s(buffer, n);
    CharLowerBuffA(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

}  // namespace

bool samefile(const std::string& a, const std::string& b) {
    Identity ia, ib;
    if (identify(a, ia) && identify(b, ib))
        return ia.volume == ib.volume && ia.high == ib.high && ia.low == ib.low;
    return fullpath(a) == fullpath(b);
}
