// The invitation shows until the toy's frames start: as the pointer or a finger first comes
// over the canvas, where the programs listen (the kit holds the first frame until it does), or
// at Space, Enter or Play (starting.js). Where the first frame holds until Play, it says so.
export function invite(canvas, holding) {
    const note = document.getElementById('invite');
    note.hidden = false;
    if (holding) {
        note.textContent = 'Paused on the first frame: press Play or Space to start. The ' +
            'pointer or a finger over the picture then steers.';
        return;
    }
    const events = ['mousemove', 'pointerrawupdate', 'pointerdown', 'touchstart', 'touchmove'];
    function arrived() {
        note.hidden = true;
        events.forEach((name) => canvas.removeEventListener(name, arrived));
    }
    events.forEach((name) => canvas.addEventListener(name, arrived, {passive: true}));
}
