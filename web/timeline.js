// Time in the player's hands: Slower and Faster press '-' and '+' and show the pace, Back
// presses the left arrow (one frame back while paused), and while a session is watched the bar
// under the picture shows where it stands and how long it lasts. Moving the bar pauses and shows
// that very frame, paused; the program takes the move at its next screen frame.
import {program} from './program.js';

// The pace's frames a second, as the button says it.
const paces = {25: '\u00bc\u00d7', 50: '\u00bd\u00d7', 100: '1\u00d7', 200: '2\u00d7', 400: '4\u00d7'};

export function timeline() {
    const bar = document.getElementById('timeline');
    const row = document.getElementById('timebar');
    const pace = document.getElementById('pace');
    const said = heard();
    const press = (character) => {
        const p = program();
        if (p) p['kitPress'](character);
    };
    document.getElementById('slower').addEventListener('click', () => press(45));
    document.getElementById('faster').addEventListener('click', () => press(43));
    document.getElementById('back').addEventListener('click', () => {
        const p = program();
        if (p) p['kitPressSpecial'](75);
    });
    bar.addEventListener('input', () => {
        const p = program();
        if (!p || !(said.word() & 2)) return;
        p['_page_seek'](Number(bar.value));
    });
    // The keys on the bar are the program's (one frame on or back while paused, the first and
    // last, a second either way); playing, they pause it first, as a move of the bar does.
    const movekeys = ['ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown'];
    bar.addEventListener('keydown', (e) => {
        const p = program();
        if (!p || !movekeys.includes(e.key) || (said.word() & 5)) return;
        p['kitPress'](32);
        said.pausing();
    });
    let moving = false;
    bar.addEventListener('pointerdown', () => {
        moving = true;
        awake();
    });
    window.addEventListener('pointerup', () => (moving = false));
    window.addEventListener('pointercancel', () => (moving = false));
    // The bar follows the program at each animation frame while a session is watched or the bar
    // is held, and otherwise only when the program says something (its pace among it): a page
    // whose picture stands still asks for no animation frames.
    let following = false;
    const follow = () => {
        const watching = (said.word() & 2) != 0;
        following = watching || moving;
        if (following) requestAnimationFrame(follow);
        const p = program();
        if (!p || !p['_page_timeline']) return;
        const word = paces[p['_page_timeline'](3)] || '';
        if (pace.textContent !== word) pace.textContent = word;
        row.classList.toggle('away', !watching);
        bar.disabled = !watching;
        if (!watching || moving) return;
        const [shown, first, last] = [0, 1, 2].map((w) => p['_page_timeline'](w));
        if (bar.min !== String(first)) bar.min = String(first);
        if (bar.max !== String(last)) bar.max = String(last);
        if (bar.value !== String(shown)) bar.value = String(shown);
        bar.setAttribute('aria-valuetext', `frame ${shown} of ${last}, ${(shown / 100).toFixed(2)} s`);
    };
    function awake() {
        if (following) return;
        following = true;
        requestAnimationFrame(follow);
    }
    said.listen(awake);
    awake();
}

// The program's word of what it does (controls.js), heard beside whoever else listens; a Space
// pressed here counts as paused until the program says otherwise, so a drag presses it once.
function heard() {
    let word = 0;
    let listener = () => {};
    const before = window.verletSays;
    window.verletSays = (w, pace) => {
        word = w;
        listener();
        if (typeof before == 'function') before(w, pace);
    };
    return {word: () => word, pausing: () => (word |= 1), listen: (f) => (listener = f)};
}
