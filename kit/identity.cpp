#include "kit/identity.h"

namespace kit {
namespace {

Identity given;

}  // namespace

// Set before initwindow starts any window thread, which reads it only after.
void identify(const Identity& identity) {
    given = identity;
}

const Identity& identity() {
    return given;
}

}  // namespace kit
