// Runs as the threaded page's program starts, before its WebAssembly is even fetched: starts the
// worker that will put frames on the canvas (window_web.cpp), so that the worker's own start-up,
// a good part of the wait for the first frame, overlaps the program's download, compile and
// start instead of following them. The worker waits for the presenter's code and its job.
(function() {
  if (typeof document == 'undefined' || Module['ENVIRONMENT_IS_PTHREAD'] ||
      typeof Worker == 'undefined' || typeof OffscreenCanvas == 'undefined')
    return;
  try {
    // The presenter's code comes as a script of its own, so no eval is needed.
    var source = 'onmessage = function(e) { onmessage = null; importScripts(e.data.script); ' +
        'present(e.data.job); };';
    Module['presenter'] =
        new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})));
  } catch (e) {
    // The canvas then gets its worker when the window opens, as without this head start.
  }
})();
