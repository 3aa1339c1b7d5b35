// The threaded page's presenter (kit/web/threaded.cpp): it puts on the canvas the frames the
// program's thread hands over in shared memory, from the page's thread at its animation frames. A
// move then shows at the first screen frame after the program drew it, where a worker's
// OffscreenCanvas keeps animation frames of a phase of its own and shows it up to a frame later.
// The worker's ways stay for measuring them side by side (Module.kitPresentOn).
mergeInto(LibraryManager.library, {
  // The presenter: sleeps until the program hands a frame over, then at the next animation
  // frame copies and puts the rectangles it changed. The screen shows no more than one picture an
  // animation frame, and a hidden page needs none. job names the memory, the handoff's place in
  // it (base, in words), the picture's size and pixels, and the canvas; paint is kitPage.paint.
  // With job.now it puts each frame as soon as it is handed over instead, and leaves it to the
  // browser to show the latest at its next frame. It uses nothing else, so it can run in a worker
  // of its own.
  $kitPresent: function(job, paint) {
    var heap = new Int32Array(job.buffer);
    var bytes = new Uint8Array(job.buffer);
    var base = job.base, width = job.width, rgba = job.rgba;
    var context = paint(job.canvas, width, job.height);
    // A canvas takes no pixels straight from shared memory, so rectangles pass through a private
    // image first.
    var image = context.createImageData(width, job.height);
    function put() {
      if (Atomics.compareExchange(heap, base, 1, 2) != 1) return arm();
      var count = heap[base + 3];
      for (var i = 0; i < count; ++i) {
        var r = base + 8 + 4 * i;
        var x = heap[r], y = heap[r + 1], w = heap[r + 2], h = heap[r + 3];
        for (var row = y; row < y + h; ++row) {
          var at = (row * width + x) * 4;
          image.data.set(bytes.subarray(rgba + at, rgba + at + w * 4), at);
        }
        context.putImageData(image, 0, 0, x, y, w, h);
      }
      Atomics.store(heap, base + 7, heap[base + 2]);
      Atomics.store(heap, base, 0);
      Atomics.notify(heap, base);
      if (job.now) return arm();
      // While frames keep coming, the next animation frame is likely to find one: asking for it
      // now spares a wake per frame for the wait below.
      requestAnimationFrame(put);
    }
    function arm() {
      var state = Atomics.load(heap, base);
      if (state == 1) return job.now ? put() : requestAnimationFrame(put);
      // Browsers without waitAsync look once an animation frame.
      if (!Atomics.waitAsync) return requestAnimationFrame(arm);
      var wait = Atomics.waitAsync(heap, base, state);
      if (wait.async) wait.value.then(arm);
      else arm();
    }
    arm();
  },

  // The presenter's worker: paints the canvas as soon as it comes, and runs the presenter once
  // its job comes, when the window opens.
  $kitPresenterWorker: function(present, paint) {
    var canvas = null;
    onmessage = function(e) {
      if (e.data.canvas) {
        canvas = e.data.canvas;
        paint(canvas, canvas.width, canvas.height);
        return;
      }
      onmessage = null;
      if (canvas) e.data.job.canvas = canvas;
      present(e.data.job, paint);
    };
  },

  // With a worker presenting, starts it as the program's script runs, before its WebAssembly is
  // even fetched, and hands it the canvas at once, so that the worker's start and the canvas's
  // first drawing context overlap the program's download, compile and start instead of following
  // them.
  $kitPresenter__deps: ['$kitPage', '$kitPresent', '$kitPresenterWorker'],
  $kitPresenter__postset: 'kitPresenter.start();',
  $kitPresenter: {
    worker: null,
    // Whether the worker holds the canvas already; the page's element can then no longer be
    // resized, and the worker sizes the canvas itself.
    holds: false,
    // Whether a worker presents: Module.kitPresentOn 'worker' (at its animation frames) or 'now'
    // (as soon as each frame comes), where the browser offers workers an OffscreenCanvas.
    inworker: function() {
      var on = Module['kitPresentOn'];
      return (on == 'worker' || on == 'now') && typeof Worker != 'undefined' &&
          typeof OffscreenCanvas != 'undefined';
    },
    // A worker waiting for its canvas and its job. Its code is the functions above, so no eval
    // is needed.
    spawn: function() {
      var source = '(' + kitPresenterWorker + ')(' + kitPresent + ', ' + kitPage.paint + ');';
      return new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})));
    },
    start: function() {
      if (typeof document == 'undefined' || ENVIRONMENT_IS_PTHREAD || !kitPresenter.inworker())
        return;
      try {
        var worker = kitPresenter.worker = kitPresenter.spawn();
        var canvas = kitPage.find();
        if (canvas && canvas.transferControlToOffscreen) {
          var offscreen = canvas.transferControlToOffscreen();
          worker.postMessage({canvas: offscreen}, [offscreen]);
          kitPresenter.holds = true;
        }
      } catch (e) {
        // The canvas then gets its worker when the window opens, as without this head start.
      }
    },
  },

  // Starts putting frames on the open canvas: the handoff at `handoff` (kit/web/threaded.cpp)
  // names the picture's size and pixels.
  kit_web_startpresenter__deps: ['$kitPage', '$kitPresenter', '$kitPresent'],
  kit_web_startpresenter__proxy: 'sync',
  kit_web_startpresenter: function(handoff) {
    var base = handoff >> 2;
    var canvas = kitPage.canvas;
    var job = {buffer: wasmMemory.buffer, base: base, width: HEAP32[base + 4],
               height: HEAP32[base + 5], rgba: HEAPU32[base + 6],
               now: Module['kitPresentOn'] == 'now'};
    var worker = kitPresenter.worker;
    kitPresenter.worker = null;
    if (worker) {
      if (!kitPresenter.holds) job.canvas = canvas.transferControlToOffscreen();
      worker.postMessage({job: job}, job.canvas ? [job.canvas] : []);
    } else if (kitPresenter.inworker() && canvas.transferControlToOffscreen) {
      job.canvas = canvas.transferControlToOffscreen();
      kitPresenter.spawn().postMessage({job: job}, [job.canvas]);
    } else {
      job.canvas = canvas;
      kitPresent(job, kitPage.paint);
    }
  },
});
