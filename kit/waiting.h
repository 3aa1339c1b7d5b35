#pragma once

// For a program that waits between frames, for a key, for the pointer's first coming, or for
// another thread's word (kit::wakeprogram, kit/keys.h), whatever that word means to it.
namespace kit {

// What ended a wait.
enum class Woke { key, wake, pointer };

// Shows the picture as it stands, as delay would, and waits until a key waits, a wake was asked
// for (taken), or, with `pointer`, the pointer is placed (at once if it is). Ends no frame. On a
// back end whose events come only while the program pauses, it waits in that pause.
Woke awaitinput(bool pointer);

// Shows the picture as it stands, as delay would, without ending a frame or pausing: a frame
// drawn again between frames.
void showpicture();

}  // namespace kit
