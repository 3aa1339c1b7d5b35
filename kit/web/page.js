// What both of the page's back ends do on the page (kit/web/page.h): the canvas, its count of
// frames, and the pointer over it. Every function here runs on the page's thread; the threaded
// program's workers reach it through Emscripten's proxying.
mergeInto(LibraryManager.library, {
  $kitPage: {
    // The canvas the program draws on, once it is open, and the address of the count of the
    // frame it shows (a 32-bit word in the program's memory, which the back end keeps).
    canvas: null,
    shown: 0,
    // The canvas to draw on: the one the page names in Module.kitCanvas, else #canvas.
    find: function() {
      return Module['kitCanvas'] || document.getElementById('canvas');
    },
    // Stops the pointer and key listening, for a program that hands its play over to another.
    unlisten: null,
    // Stops the key listening alone; set while keys are listened to.
    unlistenkeys: null,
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
    // Hands the page's keys to the program, from now on until unlistenkeys.
    listenkeys: function() {
      if (kitPage.unlistenkeys) return;
      function down(e) {
        var key = kitPage.keycode(e);
        if (!key) return;
        // Space and the arrows would scroll the page.
        e.preventDefault();
        if (key[0]) _kit_web_specialkey(key[1]);
        else _kit_web_key(key[1]);
      }
      window.addEventListener('keydown', down);
      kitPage.unlistenkeys = function() {
        kitPage.unlistenkeys = null;
        window.removeEventListener('keydown', down);
      };
    },
    // Sizes a canvas (an element or an OffscreenCanvas) to width x height where it is not
    // already, paints it black and returns its drawing context. It uses nothing but its
    // arguments, so the presenter's worker runs it too. Opaque, so the compositor need not
    // blend the canvas with the page.
    paint: function(canvas, width, height) {
      if (canvas.width != width || canvas.height != height) {
        canvas.width = width;
        canvas.height = height;
      }
      var context = canvas.getContext('2d', {alpha: false});
      context.fillStyle = 'black';
      context.fillRect(0, 0, width, height);
      return context;
    },
  },

  // Finds the canvas; the page's own title names the tab, while the title handed in is the
  // window's, which a page has none of. The count of the frame on the canvas is the word at
  // `shown`: Module.kitFrames() reads it when asked, so the page can tell the frame rate while
  // its thread does nothing per frame. Returns 0 when the page has no canvas.
  kit_web_opencanvas__deps: ['$kitPage'],
  kit_web_opencanvas__proxy: 'sync',
  kit_web_opencanvas: function(title, shown) {
    var canvas = kitPage.find();
    if (!canvas) return 0;
    kitPage.canvas = canvas;
    kitPage.shown = shown;
    Module['kitFrames'] = function() { return Atomics.load(HEAP32, kitPage.shown >> 2); };
    return 1;
  },

  // Module.kitPress(character) and Module.kitPressSpecial(code) press a key for the page's own
  // controls (its buttons push the keys they stand for); Module.kitListenKeys() hands the page's
  // keys to a program that was told to wait for them (Module.kitKeysLater), once it is the
  // page's for good.
  $kitKeys__deps: ['$kitPage', 'kit_web_key', 'kit_web_specialkey'],
  $kitKeys__postset: "Module['kitPress'] = function(c) { _kit_web_key(c); };" +
      "Module['kitPressSpecial'] = function(c) { _kit_web_specialkey(c); };" +
      "Module['kitListenKeys'] = function() { kitPage.listenkeys(); };",
  $kitKeys: {},

  // Hands the pointer to the kit as it moves over the page's canvas (#canvas, which a canvas laid
  // over it lets the pointer through to), in picture pixels of a width x height picture, and the
  // page's keys as they are pressed, unless the page asked for them later: a program it may hand
  // over to another takes none, since the other would not know of them.
  kit_web_listen__deps: ['$kitPage', '$kitKeys', 'kit_web_pointer'],
  kit_web_listen__proxy: 'sync',
  kit_web_listen: function(width, height) {
    var canvas = document.getElementById('canvas');
    // The canvas may be drawn larger or smaller than its backing store (high-DPI screens,
    // narrow phones), so client positions are scaled to picture pixels.
    function place(clientx, clienty) {
      var box = canvas.getBoundingClientRect();
      if (box.width <= 0 || box.height <= 0) return;
      var x = Math.floor((clientx - box.left) * width / box.width);
      var y = Math.floor((clienty - box.top) * height / box.height);
      if (x < 0 || y < 0 || x >= width || y >= height) return;
      _kit_web_pointer(x, y);
    }
    function move(e) { place(e.clientX, e.clientY); }
    // The browser holds mousemove back until its next animation frame; where it offers the
    // pointer's raw moves, the program, which draws on its own clock, gets them as they come,
    // and mousemove, which would only repeat the last of them, is not listened to. Inside another
    // site's frame Chromium gives the raw moves in the top page's coordinates, so there mousemove
    // alone counts.
    var raw = 'onpointerrawupdate' in canvas && window.top === window;
    var moves = raw ? 'pointerrawupdate' : 'mousemove';
    canvas.addEventListener(moves, move);
    // A finger dragged on the canvas steers instead of scrolling the page.
    function touch(e) {
      e.preventDefault();
      if (e.touches.length > 0) place(e.touches[0].clientX, e.touches[0].clientY);
    }
    canvas.addEventListener('touchstart', touch, {passive: false});
    canvas.addEventListener('touchmove', touch, {passive: false});
    if (!Module['kitKeysLater']) kitPage.listenkeys();
    kitPage.unlisten = function() {
      kitPage.unlisten = null;
      if (kitPage.unlistenkeys) kitPage.unlistenkeys();
      canvas.removeEventListener(moves, move);
      canvas.removeEventListener('touchstart', touch, {passive: false});
      canvas.removeEventListener('touchmove', touch, {passive: false});
    };
  },
});
