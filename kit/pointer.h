#pragma once

namespace kit {

// Where mousex and mousey report the pointer from now on, from any thread. A window's back end
// calls it as the pointer moves; a program without a window places the pointer itself.
void setpointer(int x, int y);

}  // namespace kit
