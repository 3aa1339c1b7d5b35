#pragma once

#include <functional>
#include <string>
#include <vector>

// The kit's face as test programs link it (tests/kitcalls.cpp, in place of kit/graphics.cpp):
// the same calls on the same core, which a test can also watch.
namespace kitcalls {

// Every call of the face is appended to log as text such as "line(1,2,3,4)"; nullptr stops it.
void log(std::vector<std::string>* log);

// Called by every mousex and mousey just before it reads the pointer, so a test can move the
// pointer between two reads of one frame as a hand can; an empty function removes the hook.
void onpointerread(std::function<void()> hook);

}  // namespace kitcalls
