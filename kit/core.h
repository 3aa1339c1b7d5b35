#pragma once

#include <functional>
#include <string>
#include <vector>

// The kit's core beyond its face (kit/graphics.h): what tests and the headless kit reach.
namespace kit {

// Every call of the face is appended to log as text such as "line(1,2,3,4)"; nullptr stops it.
void logcalls(std::vector<std::string>* log);

// Called by every mousex and mousey just before it reads the pointer, so a test can move the
// pointer between two reads of one frame as a hand can; an empty function removes the hook.
void onpointerread(std::function<void()> hook);

// How long the window keeps showing the frame of the last delay before it shows the picture
// as it is being drawn, and how often it shows that live picture afterwards.
constexpr int stalems = 100;
constexpr int livems = 10;

}  // namespace kit
