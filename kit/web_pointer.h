#pragma once

// The pointer on a page, for both of the page's back ends: mouse motion and a dragged finger over
// the canvas, scaled from the canvas's box on screen to picture pixels and handed to the kit.
namespace kit::web {

// Starts the record of the program's pointer reads, which the page takes with
// kit_web_takereads. Called before the program's first frame ends, so the record is whole.
void startrecord();

// Listens on the page's canvas, of width x height picture pixels, and hands the pointer to the
// kit as it moves. Runs on the page's thread; the page's Module.verletUnlisten stops it.
void listenpointer(int width, int height);

}  // namespace kit::web
