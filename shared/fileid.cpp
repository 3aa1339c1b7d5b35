/*
 * Decides whether two ids clash; if just one exists, they never do.
 */
#include "shared/fileid.h"

bool FileId::clashes(const FileId& other) const {
    if (device && other.device) return false;
    if (exists || other.exists)
        return exists && other.exists && dev == other.dev && ino == other.ino;
    return place == other.place;
}
