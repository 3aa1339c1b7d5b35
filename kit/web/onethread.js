// The one-thread page's puts (kit/web/onethread.cpp), on the page's thread, which is the
// program's too.
mergeInto(LibraryManager.library, {
  $kitOneThread: {
    context: null,
    // The canvas's view of the program's pixels; a memory that grew is a new buffer, and views
    // of the old one are empty.
    image: null,
    // The rectangles to put at the next animation frame, four numbers each.
    pending: [],
    armed: false,
    // The frame of the last pause.
    frame: 0,
  },

  // Sizes the open canvas to the picture and paints it black, ready for the puts.
  kit_web_startputs__deps: ['$kitPage', '$kitOneThread'],
  kit_web_startputs: function(width, height) {
    kitOneThread.context = kitPage.paint(kitPage.canvas, width, height);
  },

  // Hands the page the rectangles a frame changed. They are put on the canvas at the next
  // animation frame, since the screen shows no more than one picture an animation frame, straight
  // from the program's memory: it is no shared memory here, so an ImageData can view it without
  // a copy. Only a pause changes that memory, and only on this thread, so at an animation frame
  // it holds the whole frame of the last pause.
  kit_web_put__deps: ['$kitPage', '$kitOneThread'],
  kit_web_put: function(rgba, width, height, rects, count) {
    var page = kitOneThread;
    for (var i = 0; i < count; ++i) {
      var r = (rects >> 2) + 4 * i;
      page.pending.push(HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
    }
    // A hidden page has no animation frames; past a thousand rectangles, the whole picture.
    if (page.pending.length > 4096) page.pending = [0, 0, width, height];
    if (page.armed) return;
    page.armed = true;
    requestAnimationFrame(function() {
      page.armed = false;
      // The page may start another program once this one shows (Module.kitShown).
      var shown = Module['kitShown'];
      if (shown) {
        Module['kitShown'] = null;
        setTimeout(shown);
      }
      if (!page.image || page.image.data.buffer !== HEAPU8.buffer)
        page.image = new ImageData(
            new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
      var p = page.pending;
      for (var i = 0; i < p.length; i += 4)
        page.context.putImageData(page.image, 0, 0, p[i], p[i + 1], p[i + 2], p[i + 3]);
      p.length = 0;
      HEAP32[kitPage.shown >> 2] = page.frame;
    });
  },

  // A pause began: its frame is on the canvas once everything handed before it is, at once when
  // nothing waits for an animation frame.
  kit_web_frameended__deps: ['$kitPage', '$kitOneThread'],
  kit_web_frameended: function(frame) {
    var page = kitOneThread;
    page.frame = frame;
    if (page.pending.length == 0) HEAP32[kitPage.shown >> 2] = frame;
  },
});
