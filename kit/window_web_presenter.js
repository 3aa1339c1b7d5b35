// Runs as the threaded page's program starts, before its WebAssembly is even fetched: starts the
// worker that will put frames on the canvas (window_web.cpp) and hands it the canvas at once, so
// that the worker's start and the canvas's first drawing context, a good part of the wait for the
// first frame, overlap the program's download, compile and start instead of following them. The
// worker then waits for the presenter's code and its job.
(function() {
  if (typeof document == 'undefined' || Module['ENVIRONMENT_IS_PTHREAD'] ||
      typeof Worker == 'undefined' || typeof OffscreenCanvas == 'undefined')
    return;
  try {
    // The presenter's code comes as a script of its own, so no eval is needed. The context is
    // opaque, so the compositor need not blend the canvas with the page.
    var source = 'var canvas = null;' +
        'onmessage = function(e) {' +
        '  if (e.data.canvas) {' +
        '    canvas = e.data.canvas;' +
        '    var context = canvas.getContext("2d", {alpha: false});' +
        '    context.fillStyle = "black";' +
        '    context.fillRect(0, 0, canvas.width, canvas.height);' +
        '    return;' +
        '  }' +
        '  onmessage = null;' +
        '  importScripts(e.data.script);' +
        '  if (canvas) e.data.job.canvas = canvas;' +
        '  present(e.data.job);' +
        '};';
    var worker = new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})));
    Module['presenter'] = worker;
    var canvas = document.getElementById('canvas');
    if (canvas && canvas.transferControlToOffscreen) {
      var offscreen = canvas.transferControlToOffscreen();
      worker.postMessage({canvas: offscreen}, [offscreen]);
      // The page's element can no longer be resized: the worker sizes the canvas itself.
      Module['presentercanvas'] = true;
    }
  } catch (e) {
    // The canvas then gets its worker when the window opens, as without this head start.
  }
})();
