// The picture as large as the room allows, its aspect kept and centred, in the screen's own
// pixels: the view canvas's backing store is the room's largest 4:3 area in device pixels, and
// the program draws the picture there at that size (kit/web/page.h), so no stroke is scaled by
// the browser. The program's own canvas, below it, takes the same place and the pointer.
export function fit(main, canvas) {
    const across = canvas.width, down = canvas.height;
    const place = () => placeall(main, across, down);
    place();
    if (typeof ResizeObserver == 'function')
        new ResizeObserver(place).observe(main);
    else
        window.addEventListener('resize', place);
    // A new pixel ratio (the browser's zoom, another screen) may leave the room as it was.
    window.addEventListener('resize', place);
}

function placeall(main, across, down) {
    const room = main.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const [pixelswide, pixelsdown] = fill(room, ratio, across, down);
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

// The largest area of the picture's shape in the room, in whole device pixels.
function fill(room, ratio, across, down) {
    const wide = Math.max(1, Math.floor(room.width * ratio + 1e-6));
    const tall = Math.max(1, Math.floor(room.height * ratio + 1e-6));
    if (wide * down <= tall * across) return [wide, Math.max(1, Math.floor(wide * down / across))];
    return [Math.max(1, Math.floor(tall * across / down)), tall];
}

// The corner on a whole screen pixel; at a whole pixel ratio on a whole CSS pixel too, since
// Chromium paints a canvas at a half CSS pixel one screen pixel off.
function corner(at, ratio) {
    return ratio == Math.round(ratio) ? Math.round(at) : Math.round(at * ratio) / ratio;
}
