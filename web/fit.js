// The canvas as large as the room allows, its aspect kept and centred: the largest whole multiple
// of its own pixels in the screen's pixels, on whole screen pixels, so each picture pixel is a
// square of the same number of screen pixels and every stroke shows as wide as every other, at
// any pixel ratio. Where even one screen pixel a picture pixel does not fit, it shrinks to the
// room. The pointer lands on the picture pixel under it either way.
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
    const [width, height] = size(room, ratio, across, down);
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
}

// The canvas's size in CSS pixels.
function size(room, ratio, across, down) {
    // A hair of slack, so a room of exactly twice the picture is not taken for less.
    const times =
        Math.floor(Math.min(room.width * ratio / across, room.height * ratio / down) + 1e-6);
    if (times >= 1) {
        // Rounded up to the browser's layout unit, 1/64 of a CSS pixel, so the canvas covers
        // every one of its screen pixels (800/3 would round down and drop a column).
        return [
            Math.ceil(across * times / ratio * 64) / 64, Math.ceil(down * times / ratio * 64) / 64
        ];
    }
    const width = Math.floor(Math.min(room.width, room.height * across / down));
    return [width, Math.floor(width * down / across)];
}

// The corner on a whole screen pixel; at a whole pixel ratio on a whole CSS pixel too, since
// Chromium paints a canvas at a half CSS pixel one screen pixel off.
function corner(at, ratio) {
    return ratio == Math.round(ratio) ? Math.round(at) : Math.round(at * ratio) / ratio;
}
