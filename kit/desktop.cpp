#include "kit/backend.h"

// The desktop's back ends, in the order the kit tries them: the first that opens a window is
// the one the program uses.
kit::Backends kit::platformbackends() {
    return {&kit::sdlbackend()};
}
