// The invitation shows until the pointer or a finger first comes over the canvas, where the
// programs listen: their frames start then (the kit holds the first frame until it does).
export function invite(canvas) {
    const note = document.getElementById('invite');
    const events = ['mousemove', 'pointerrawupdate', 'pointerdown', 'touchstart', 'touchmove'];
    function arrived() {
        note.hidden = true;
        events.forEach((name) => canvas.removeEventListener(name, arrived));
    }
    note.hidden = false;
    events.forEach((name) => canvas.addEventListener(name, arrived, {passive: true}));
}
