#pragma once

// The pointer on a page, for both of the page's back ends: mouse motion and a dragged finger over
// the canvas, scaled from the canvas's box on screen to picture pixels and handed to the kit.
namespace kit::web {

// Listens on the page's canvas, of width x height picture pixels. Runs on the page's thread.
void listenpointer(int width, int height);

}  // namespace kit::web
