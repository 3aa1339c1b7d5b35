#pragma once

// The kit's back end in a browser page, all of it on the page's own thread: the browser owns the
// loop and calls the program once a screen frame. The program runs what is due there, whole
// frames whose delay only hands the picture over (a page cannot pause), and returns; the kit
// then puts on the canvas what those frames changed, so the canvas shows the last of them. The
// page's side is kit/web/page.js.
namespace kit::web {

// Calls run(now, data) at each of the screen's frames from the next on, for as long as the page
// is open and shown (a hidden page has no screen frames), `now` the frame's time in
// milliseconds; after each, the canvas shows the picture as it stands. The program's main
// returns once it has asked for it.
void everyscreenframe(void (*run)(double now, void* data), void* data);

}  // namespace kit::web
