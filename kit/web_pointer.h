#pragma once

// The pointer on a page, for both of the page's back ends: mouse motion and a dragged finger over
// the canvas, scaled from the canvas's box on screen to picture pixels and handed to the kit.
namespace kit::web {

// Listens on the page's canvas, of width x height picture pixels, and starts the record of the
// program's pointer reads, which the page takes with kit_web_takereads. Runs on the page's thread
// before the program's first frame ends.
void listenpointer(int width, int height);

}  // namespace kit::web
