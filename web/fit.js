// The picture as large as the room allows, its aspect kept and centred, in the screen's own
// pixels: the view canvas's backing store is the room's largest 4:3 area in device pixels, and
// the program draws the picture there at that size (kit/web/page.h), so no stroke is scaled by
// the browser. The program's own canvas, below it, takes the same place and the pointer.
// With `wholes` (the embed), the largest whole multiple of the picture's CSS size where one
// fits, so an embed of the picture's own size shows it at exactly that.
export function fit(main, canvas, wholes = false) {
    const across = canvas.width, down = canvas.height;
    const place = () => placeall(main, across, down, wholes);
    place();
    if (typeof ResizeObserver == 'function')
        new ResizeObserver(place).observe(main);
    else
        window.addEventListener('resize', place);
    // A new pixel ratio (the browser's zoom, another screen) may leave the room as it was.
    window.addEventListener('resize', place);
}

function placeall(main, across, down, wholes) {
    const room = main.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const times = Math.floor(Math.min(room.width / across, room.height / down) + 1e-6);
    const [pixelswide, pixelsdown] = wholes && times >= 1 ?
        [Math.round(across * times * ratio), Math.round(down * times * ratio)] :
        fill(room, ratio, across, down);
    const view = main.querySelector('#view');
    if (view && (view.width != pixelswide || view.height != pixelsdown)) {
        view.width = pixelswide;
        view.height = pixelsdown;
    }
    const width = pixelswide / ratio, height = pixelsdown / ratio;
    let left = corner(room.left + (room.width - width) / 2, ratio) - room.left;
    let top = corner(room.top + (room.height - height) / 2, ratio) - room.top;
    left = Math.round(left * 64) / 64;
    top = Math.round(top * 64) / 64;
    Array.prototype.forEach.call(main.querySelectorAll('canvas'), (c) => {
        c.style.width = width + 'px';
        c.style.height = height + 'px';
        c.style.left = left + 'px';
        c.style.top = top + 'px';
    });
    // What the program does shows on the picture's corner.
    const badge = main.querySelector('.onpicture');
    if (badge) {
        badge.style.left = left + 'px';
        badge.style.top = top + 'px';
        badge.style.maxWidth = 'calc(' + width + 'px - 1em)';
    }
}

// The largest area of the picture's exact shape (k times 4x3) in the room, in whole device
// pixels, that is a whole number of CSS pixels too: Chromium paints a canvas of a fractional CSS
// size a fraction of a pixel off its backing store, and a row or a column of it is lost (at a
// pixel ratio of 2, 525 rows are 262.5 CSS pixels). Where the largest is not such a size, the
// next smaller one that is, within 2 % of it.
function fill(room, ratio, across, down) {
    const wide = Math.max(1, Math.floor(room.width * ratio + 1e-6));
    const tall = Math.max(1, Math.floor(room.height * ratio + 1e-6));
    const g = gcd(across, down), a = across / g, d = down / g;
    const largest = Math.max(1, Math.floor(Math.min(wide / a, tall / d)));
    for (let k = largest; k >= Math.max(1, Math.floor(largest * 0.98)); --k)
        if (wholecss(a * k, ratio) && wholecss(d * k, ratio)) return [a * k, d * k];
    return [a * largest, d * largest];
}

// Whether a length of whole device pixels is a whole number of CSS pixels.
function wholecss(pixels, ratio) {
    const css = pixels / ratio;
    return Math.abs(css - Math.round(css)) < 1e-6;
}

function gcd(x, y) { return y ? gcd(y, x % y) : x; }

// The corner on a whole screen pixel and, where one is near, a whole CSS pixel too, since
// Chromium paints a canvas at a fraction of a CSS pixel a screen pixel off.
function corner(at, ratio) {
    if (ratio == Math.round(ratio)) return Math.round(at);
    const near = Math.round(at * ratio);
    for (let p = near; p > near - 64; --p)
        if (wholecss(p, ratio)) return p / ratio;
    return near / ratio;
}
