// The page's side of the kit's back end (kit/web/page.cpp): the loop that calls the program, the
// canvas, its count of frames, the puts, the pointer over it and the keys. Everything runs on the
// page's own thread, the program's too.
mergeInto(LibraryManager.library, {
  // Calls the program (kit_web_call) at a screen frame, or from a timer when the program asks for
  // one, whichever the program's last call asked for. Anything heard (the pointer, a key, a
  // touch, a wake, the page shown again) brings the call waiting on the timer to the next screen
  // frame. A hidden page gets no screen frames, and its timer stops until it is shown again.
  $kitLoop__deps: ['kit_web_call'],
  $kitLoop: {
    started: false,
    // What the next call waits for: nothing (0), a screen frame (1) or the timer (2).
    pending: 0,
    timer: 0,
    heard: false,
    schedule: function(ms) {
      var loop = kitLoop;
      if (ms > 0) {
        loop.pending = 2;
        loop.timer = setTimeout(loop.tick, ms);
      } else {
        loop.pending = 1;
        requestAnimationFrame(loop.frame);
      }
    },
    call: function(now) {
      var loop = kitLoop;
      var heard = loop.heard;
      loop.heard = false;
      var ms = _kit_web_call(now, heard ? 1 : 0);
      // A wake during the call has asked for the screen frame already.
      if (loop.pending == 0) loop.schedule(ms);
    },
    frame: function(now) {
      kitLoop.pending = 0;
      kitLoop.call(now);
    },
    tick: function() {
      kitLoop.pending = 0;
      if (!document.hidden) kitLoop.call(performance.now());
    },
    wake: function() {
      var loop = kitLoop;
      loop.heard = true;
      if (!loop.started) return;
      if (loop.pending == 2) {
        clearTimeout(loop.timer);
        loop.pending = 0;
      }
      if (loop.pending == 0 && !document.hidden) loop.schedule(0);
    },
  },

  kit_web_start__deps: ['$kitLoop'],
  kit_web_start: function() {
    var loop = kitLoop;
    if (loop.started) return;
    loop.started = true;
    document.addEventListener('visibilitychange', function() {
      if (!document.hidden) return loop.wake();
      if (loop.pending == 2) {
        clearTimeout(loop.timer);
        loop.pending = 0;
      }
    });
    // A new size of the window or of the screen's pixels draws the view again at once.
    window.addEventListener('resize', function() { loop.wake(); });
    // The first call comes at once rather than at the next screen frame, so the first picture
    // is on the canvas for the browser's next frame.
    loop.call(performance.now());
  },

  kit_web_wake__deps: ['$kitLoop'],
  kit_web_wake: function() {
    kitLoop.wake();
  },

  $kitPage: {
    // The canvas the program draws on, once it is open, its drawing context, and the address
    // of the count of the frame it shows (a 32-bit word in the program's memory).
    canvas: null,
    context: null,
    shown: 0,
    // The canvas's view of the program's pixels; a memory that grew is a new buffer, and views
    // of the old one are empty.
    image: null,
    // The classic codes of the special keys: getch gives 0, then the code.
    specials: {Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77, End: 79,
               ArrowDown: 80, PageDown: 81, Insert: 82, Delete: 83},
    // A key the page hands to the program, as [special, code], or null for a key that stays the
    // browser's: one held with Ctrl, Alt or the system key (the browser's shortcuts), Tab (it
    // moves between the page's controls), Esc and F11 (the browser's own: leaving full screen,
    // full screen; a page has no window to close), a key being composed, a key with no code of
    // one byte, and Space or Enter on a control, which acts on them itself, so a key on a
    // focused button counts once.
    keycode: function(e) {
      if (e.ctrlKey || e.altKey || e.metaKey || e.isComposing) return null;
      var special = kitPage.specials[e.key];
      if (special) return [true, special];
      var character = e.key == 'Enter' ? 13 : e.key == 'Backspace' ? 8 :
          e.key.length == 1 ? e.key.charCodeAt(0) : 0;
      if (character < 1 || character > 255) return null;
      var on = e.target && e.target.closest &&
          e.target.closest('button, input, select, textarea, a[href], summary, [contenteditable]');
      if (on && (character == 32 || character == 13)) return null;
      return [false, character];
    },
    // Hands the page's keys to the program.
    listenkeys: function() {
      window.addEventListener('keydown', function(e) {
        var key = kitPage.keycode(e);
        if (!key) return;
        // Space and the arrows would scroll the page.
        e.preventDefault();
        kitLoop.wake();
        if (key[0]) _kit_web_specialkey(key[1]);
        else _kit_web_key(key[1]);
      });
    },
    // Hands the pointer to the kit as it moves over the canvas, in picture pixels of a width x
    // height picture.
    listen: function(canvas, width, height) {
      // The canvas may be drawn larger or smaller than its backing store (high-DPI screens,
      // narrow phones), so client positions are scaled to picture pixels.
      function place(clientx, clienty) {
        var box = canvas.getBoundingClientRect();
        if (box.width <= 0 || box.height <= 0) return;
        var x = Math.floor((clientx - box.left) * width / box.width);
        var y = Math.floor((clienty - box.top) * height / box.height);
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        kitLoop.wake();
        _kit_web_pointer(x, y);
      }
      function move(e) { place(e.clientX, e.clientY); }
      // Where the browser offers the pointer's raw moves, they come as the hand moves, where
      // mousemove is held back to the next screen frame and would only repeat the last of them.
      // Inside another site's frame Chromium gives the raw moves in the top page's coordinates,
      // so there mousemove alone counts.
      var raw = 'onpointerrawupdate' in canvas && window.top === window;
      canvas.addEventListener(raw ? 'pointerrawupdate' : 'mousemove', move);
      // A finger dragged on the canvas steers instead of scrolling the page.
      function touch(e) {
        e.preventDefault();
        if (e.touches.length > 0) place(e.touches[0].clientX, e.touches[0].clientY);
      }
      canvas.addEventListener('touchstart', touch, {passive: false});
      canvas.addEventListener('touchmove', touch, {passive: false});
    },
  },

  // Module.kitPress(character) and Module.kitPressSpecial(code) press a key for the page's own
  // controls (its buttons push the keys they stand for).
  $kitKeys__deps: ['$kitLoop', 'kit_web_key', 'kit_web_specialkey'],
  $kitKeys__postset: "Module['kitPress'] = function(c) { kitLoop.wake(); _kit_web_key(c); };" +
      "Module['kitPressSpecial'] = function(c) { kitLoop.wake(); _kit_web_specialkey(c); };",
  $kitKeys: {},

  // Finds the canvas (the one the page names in Module.kitCanvas, else #canvas), sizes it to
  // width x height where it is not already, paints it black and listens for the pointer over it
  // and for the page's keys. The count of the frame on it is the word at `shown`. Returns 0 when
  // the page has no canvas.
  kit_web_opencanvas__deps: ['$kitPage', '$kitKeys', '$kitLoop', 'kit_web_pointer'],
  kit_web_opencanvas: function(width, height, shown) {
    var canvas = Module['kitCanvas'] || document.getElementById('canvas');
    if (!canvas) return 0;
    kitPage.canvas = canvas;
    kitPage.shown = shown;
    if (canvas.width != width || canvas.height != height) {
      canvas.width = width;
      canvas.height = height;
    }
    // Opaque, so the compositor need not blend the canvas with the page.
    var context = kitPage.context = canvas.getContext('2d', {alpha: false});
    context.fillStyle = 'black';
    context.fillRect(0, 0, width, height);
    kitPage.listen(canvas, width, height);
    kitPage.listenkeys();
    return 1;
  },

  // The size the page's view canvas (Module.kitView, else #view) asks to be drawn at, its
  // backing store, as width << 16 | height; 0 where the page has none.
  kit_web_viewwanted__deps: ['$kitPage'],
  kit_web_viewwanted: function() {
    var view = kitPage.view || (kitPage.view = Module['kitView'] || document.getElementById('view'));
    if (!view || view.width < 1 || view.height < 1 || view.width > 0x7FFF || view.height > 0xFFFF)
      return 0;
    return view.width << 16 | view.height;
  },

  // Puts the rectangles of the view the screen frame changed on the view canvas, as
  // kit_web_put puts the picture's.
  kit_web_viewput__deps: ['$kitPage'],
  kit_web_viewput: function(rgba, width, height, rects, count) {
    var page = kitPage;
    if (!page.viewcontext || page.viewcontext.canvas !== page.view)
      page.viewcontext = page.view.getContext('2d', {alpha: false});
    if (!page.viewimage || page.viewimage.data.buffer !== HEAPU8.buffer ||
        page.viewimage.data.byteOffset !== rgba || page.viewimage.width !== width ||
        page.viewimage.height !== height)
      page.viewimage = new ImageData(
          new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
    for (var i = 0; i < count; ++i) {
      var r = (rects >> 2) + 4 * i;
      page.viewcontext.putImageData(page.viewimage, 0, 0, HEAP32[r], HEAP32[r + 1],
                                    HEAP32[r + 2], HEAP32[r + 3]);
    }
  },

  // Puts the rectangles the call's frames changed on the canvas, straight from the
  // program's memory: it is no shared memory, so an ImageData can view it without a copy. From
  // the first put on, Module.kitFrames() reads the count of the frame on the canvas when asked,
  // so the page can tell the frame rate while its script does nothing per frame.
  kit_web_put__deps: ['$kitPage'],
  kit_web_put: function(rgba, width, height, rects, count) {
    var page = kitPage;
    if (!page.image || page.image.data.buffer !== HEAPU8.buffer)
      page.image = new ImageData(
          new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
    for (var i = 0; i < count; ++i) {
      var r = (rects >> 2) + 4 * i;
      page.context.putImageData(page.image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2],
                                HEAP32[r + 3]);
    }
    if (!Module['kitFrames'])
      Module['kitFrames'] = function() { return HEAP32[kitPage.shown >> 2]; };
  },
});
