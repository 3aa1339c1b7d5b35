#pragma once

#include "app/icon.h"
#include "kit/identity.h"

// The toy as the window system knows it: its program's name, which desktops match its windows
// by, and its icon.
inline kit::Identity toyidentity() {
    return {"verlet-toy", drawicon};
}
