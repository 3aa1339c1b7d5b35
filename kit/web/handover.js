// The hand-over of the play from the one-thread program to the threaded one (kit/web/handover.h),
// both sides. The page starts the one-thread program first and hands it to the threaded program
// as Module.kitStarter; the one-thread program offers Module.kitHandover to be taken over by.
mergeInto(LibraryManager.library, {
  // The one-thread program's side. stopped says it was taken over: this program stops at its
  // next pause, or as it opens if it has not yet.
  $kitGiver__deps: ['$kitPage', 'kit_web_handover', 'kit_web_pointernow'],
  $kitGiver__postset: "Module['kitHandover'] = kitGiver;",
  $kitGiver: {
    stopped: false,
    // Stops this program and returns what kit_web_handover hands over, as an array of words;
    // empty for a program that has not started or has failed. Runs on the page's thread, so the
    // program is between frames.
    give: function() {
      kitGiver.stopped = true;
      if (!Module['calledRun']) return [];
      try {
        var at = _kit_web_handover() >> 2;
        return Array.prototype.slice.call(HEAP32, at, at + HEAP32[at]);
      } catch (e) {
        return [];
      }
    },
    // Stops this program's listening and returns where it last placed the pointer, [x, y], or
    // null when it never came over the canvas: the threaded program listens from the same turn
    // of the page's thread on, so no move falls between.
    pointer: function() {
      if (kitPage.unlisten) kitPage.unlisten();
      if (!Module['calledRun']) return null;
      try {
        var at = _kit_web_pointernow() >> 2;
        return HEAP32[at + 2] ? [HEAP32[at], HEAP32[at + 1]] : null;
      } catch (e) {
        return null;
      }
    },
  },

  kit_web_takenover__deps: ['$kitGiver'],
  kit_web_takenover: function() {
    return kitGiver.stopped ? 1 : 0;
  },

  // Gives the page's thread back for good: a promise that never settles, so nothing of this
  // program waits to run again and the browser may free it (Asyncify import).
  kit_web_stopforgood__deps: ['$Asyncify'],
  kit_web_stopforgood: function() {
    Asyncify.handleSleep(function() {});
  },

  // The threaded program's side. The words taken, kept until the other canvas goes, since the
  // window thread may ask twice.
  $kitTaker: {words: null},

  // Takes over from Module.kitStarter, if there is one: stops it and copies what it
  // hands over into `into`, if it has room for the words, whose count it returns.
  kit_web_takeover__deps: ['$kitTaker'],
  kit_web_takeover__proxy: 'sync',
  kit_web_takeover: function(into, room) {
    var starter = Module['kitStarter'];
    if (!starter) return 0;
    if (!kitTaker.words) {
      var giver = starter['kitHandover'];
      // A program that never loaded has nothing to hand over: this one starts afresh.
      kitTaker.words = giver ? giver.give() : [];
    }
    var words = kitTaker.words;
    if (words.length <= room) HEAP32.set(words, into >> 2);
    return words.length;
  },

  // Goes live, in one turn of the page's thread: places the pointer where the other program last
  // had it and stops that one's listening, so no move falls between, and listens itself on the
  // canvas of a width x height picture. Then lets the other program's canvas (its
  // Module.kitCanvas) go once this program's canvas shows frame `frames` or a later one, an
  // animation frame after, so the canvas below has reached the screen by then, and calls
  // Module.kitLive, the page's word that this program's canvas is the one seen. Nothing of the
  // other program is held from then on.
  kit_web_golive__deps: ['$kitPage', '$kitTaker', 'kit_web_listen', 'kit_web_pointer'],
  kit_web_golive__proxy: 'sync',
  kit_web_golive: function(width, height, frames) {
    var starter = Module['kitStarter'];
    Module['kitStarter'] = null;
    kitTaker.words = null;
    var giver = starter && starter['kitHandover'];
    var placed = giver ? giver.pointer() : null;
    if (placed) _kit_web_pointer(placed[0], placed[1]);
    _kit_web_listen(width, height);
    function gone() {
      var top = starter && starter['kitCanvas'];
      starter = null;
      if (top && top.parentNode) top.parentNode.removeChild(top);
      if (Module['kitLive']) Module['kitLive']();
    }
    if (frames == 0) return gone();
    function look() {
      if (Atomics.load(HEAP32, kitPage.shown >> 2) < frames) return requestAnimationFrame(look);
      requestAnimationFrame(gone);
    }
    look();
  },
});
