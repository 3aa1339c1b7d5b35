#pragma once

#include <functional>

#include "app/scene.h"
#include "kit/framebuffer.h"
#include "tools/record/pointerpath.h"

// Where the pointer is during a frame, asked once a frame in order.
using PointerSource = std::function<Pointer(int frame)>;

// Sets the scene up as the program does and runs `frames` frames on the headless kit, with the
// pointer where `pointer` says. `shown` sees each frame's picture while the frame pauses, which
// is what a window would show; `done` sees the circles after each frame. Frames count from 0.
// Either hook may be empty. Like the program, it runs once a process: the scene comes from the
// unseeded rand() and the pull from the initial acceleration.
void runscene(const PointerSource& pointer, int frames,
              const std::function<void(int frame, const Framebuffer& picture)>& shown,
              const std::function<void(int frame, const Circles& circles)>& done);

// The same with the pointer following `path`.
void runscene(const PointerPath& path, int frames,
              const std::function<void(int frame, const Framebuffer& picture)>& shown,
              const std::function<void(int frame, const Circles& circles)>& done);
