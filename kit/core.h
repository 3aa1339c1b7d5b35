#pragma once

#include <string>
#include <vector>

// The kit's core beyond its face (kit/graphics.h): what tests and the headless kit reach.
namespace kit {

// Every call of the face is appended to log as text such as "line(1,2,3,4)"; nullptr stops it.
void logcalls(std::vector<std::string>* log);

// How long the window keeps showing the frame of the last delay before it shows the picture
// as it is being drawn, and how often it shows that live picture afterwards.
constexpr int stalems = 100;
constexpr int livems = 10;

}  // namespace kit
