#pragma once

#include "app/scene.h"

// One frame of the toy: clear, contacts, rod, drawing, integration, steering, pause.
void frame(Circles& circles);

// The frame's steps, for tests and for tools that run the frame in pieces.
void resolvecontacts(Circles& circles);
void holdrod(Circles& circles);
void drawrod(const Circles& circles);
void drawcircles(const Circles& circles);
void integrate(Circles& circles);
void pace();
