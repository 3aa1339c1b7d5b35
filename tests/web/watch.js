// The page-side half of the peers bench (peers.js), added to every page it opens before the
// page's own scripts run. It looks at a canvas the same way on every page: right after each
// animation-frame callback of whichever thread draws it (the page's own, or a worker's with an
// OffscreenCanvas), it reads back the pixels it is waiting for. It reports on a
// BroadcastChannel, which reaches every thread of the page:
// - the first frame: the first time any pixel of the canvas is lit;
// - a spot: the first time circle 0's outline (eight points on it, each lit within a pixel)
//   shows at the place the bench asked for.
// The page's thread keeps the times of mousemove events and the reports, in absolute
// milliseconds (timeOrigin + now), since the threads' own clocks start at different moments.

// The checker, as source, so it runs in workers too.
export const checker = `
(function () {
    var channel = new BroadcastChannel('verlet-bench');
    var watch = { kind: 'first' };
    var context = null;
    function now() { return performance.timeOrigin + performance.now(); }
    channel.onmessage = function (e) { if (e.data.watch) watch = e.data.watch; };
    function lit(data, i) { return data[i] > 100 || data[i + 1] > 100 || data[i + 2] > 100; }
    function check() {
        if (!context || !watch) return;
        var canvas = context.canvas;
        if (watch.kind == 'first') {
            var all = context.getImageData(0, 0, canvas.width, canvas.height).data;
            for (var i = 0; i < all.length; i += 4)
                if (lit(all, i)) {
                    channel.postMessage({ first: now() });
                    watch = null;
                    return;
                }
            return;
        }
        var side = 2 * watch.r + 3, x0 = watch.x - watch.r - 1, y0 = watch.y - watch.r - 1;
        var data = context.getImageData(x0, y0, side, side).data;
        for (var k = 0; k < 8; ++k) {
            var a = k * Math.PI / 4;
            var cx = Math.round(watch.r * Math.cos(a)) + watch.r + 1;
            var cy = Math.round(watch.r * Math.sin(a)) + watch.r + 1;
            var found = false;
            for (var dy = -1; dy <= 1 && !found; ++dy)
                for (var dx = -1; dx <= 1 && !found; ++dx)
                    found = lit(data, ((cy + dy) * side + cx + dx) * 4);
            if (!found) return;
        }
        channel.postMessage({ id: watch.id, shown: now() });
        watch = null;
    }
    var Canvas = self.HTMLCanvasElement || self.OffscreenCanvas;
    if (Canvas) {
        var getcontext = Canvas.prototype.getContext;
        Canvas.prototype.getContext = function (kind, options) {
            var c = getcontext.call(this, kind, options);
            if (kind == '2d') context = c;
            return c;
        };
    }
    var raf = self.requestAnimationFrame;
    if (raf)
        self.requestAnimationFrame = function (callback) {
            return raf.call(self, function (t) {
                callback(t);
                check();
            });
        };
})();
`;

// The page's thread: the checker, the same in every worker made from a blob, the mousemove times
// and the reports.
export const pagescript = `
${checker}
(function () {
    var Worker = window.Worker;
    if (Worker) {
        var checker = ${JSON.stringify(checker)};
        window.Worker = function (url, options) {
            if (String(url).startsWith('blob:')) {
                var source = checker + 'importScripts(' + JSON.stringify(String(url)) + ');';
                url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
            }
            return new Worker(url, options);
        };
        window.Worker.prototype = Worker.prototype;
    }
    var bench = window.verletBench = { moves: [], shown: {}, first: null, waiting: {} };
    window.addEventListener('mousemove', function () {
        bench.moves.push(performance.timeOrigin + performance.now());
    }, true);
    var channel = new BroadcastChannel('verlet-bench');
    channel.onmessage = function (e) {
        if (e.data.first) bench.first = e.data.first - performance.timeOrigin;
        if (e.data.id !== undefined) {
            bench.shown[e.data.id] = e.data.shown;
            var done = bench.waiting[e.data.id];
            if (done) done(e.data.shown);
        }
    };
    // Asks every thread to look for circle 0 of radius r at (x, y) of the canvas.
    bench.watch = function (id, x, y, r) {
        bench.moves = [];
        channel.postMessage({ watch: { kind: 'spot', id: id, x: x, y: y, r: r } });
    };
})();
`;
