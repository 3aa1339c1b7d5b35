#include "shared/startup.h"

// Windows' C runtime keeps descriptors 0 to 2 for the standard streams whether or not they have
// handles, and Windows has no file size limit's signal: nothing to do.
void startup() {}
