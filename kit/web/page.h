#pragma once

// The kit's back end in a browser page, all of it on the page's own thread: the browser owns the
// loop and calls the program, at a screen frame or from a timer as the program asks. The program
// runs what is due there, whole frames whose delay only hands the picture over (a page cannot
// pause), shows the picture and returns. The page's side is kit/web/page.js.
namespace kit::web {

// What the program is called with: the time in milliseconds (the screen frame's, or the
// timer's on the same clock), and whether the page heard the pointer, a key, a touch, a wake or
// its own return to the screen since the call before. It returns when it wants the next call:
// 0 at the next screen frame, or that many milliseconds later unless the page hears any of
// those first, which brings the call at the next screen frame. A hidden page gets no call; its
// return to the screen brings one.
using Call = int (*)(double now, bool heard, void* data);

// Calls call(now, heard, data) once at once, so the first picture is on the canvas for the
// browser's next frame, and from then on as each call asks, for as long as the page is open.
// The program's main returns once it has asked for it.
void everyscreenframe(Call call, void* data);

// Puts on the canvas what the frames since the last show changed, so it shows the picture as it
// stands, and the count of the last frame ended. True when that changed the canvas.
bool show();

// Brings the next call at the next screen frame, as something heard does: for the program's
// own requests that come from the page's script.
void wake();

}  // namespace kit::web
