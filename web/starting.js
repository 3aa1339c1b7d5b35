// How the live toy starts: the pointer or a finger over the picture, or Space, Enter or Play
// from the keyboard alone, the pointer then read at 0, 0 until it comes, as on the desktop. A
// player who asked for less motion gets the first frame held, whatever the pointer does, until
// they start it. While the first frame holds, the Pause button is Play (Space, as ever).
import {program} from './program.js';

// Whether the first frame holds, as the program last said; whether Enter is listened for.
let waiting = false, entering = false;

// Whether the browser says its player wants less motion.
export function holdsfirst() {
    return !!(window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches);
}

// Asks the program, before it runs, to hold its first frame until Play where the player wants
// less motion; with no such wish the program is as it always was.
export function askhold(module) {
    if (holdsfirst()) module['pageHoldsFirst'] = true;
}

// The program's word heard: whether the first frame holds (the invitation goes once it no
// longer does), and whether it held before.
function hear(word) {
    const was = waiting;
    waiting = (word & 8) != 0;
    if (was && !waiting) document.getElementById('invite').hidden = true;
    return was;
}

// Enter starts the toy from the first frame on, before the controls come (then starting()).
export function enterstarts() {
    window.verletSays = (word) => {
        hear(word);
    };
    listenenter();
}

// Sets up Play and Enter; after the controls (controls.js), whose line it hears.
export function starting() {
    const pause = document.getElementById('pause');
    // The controls hear the program's word without the wait, and only when that changes: the
    // start is no news to them, and leaves a line of the page's own (a link refused) standing.
    let heard = '';
    const before = window.verletSays;
    window.verletSays = (word, ...rest) => {
        const was = hear(word);
        const told = [word & ~8, ...rest].join(' ');
        if (told !== heard) {
            heard = told;
            if (typeof before == 'function') before(word & ~8, ...rest);
        } else if (was && !waiting) {
            pause.textContent = 'Pause';
        }
        if (waiting) pause.textContent = 'Play';
    };
    listenenter();
}

// Enter on the page, not on a control (which takes it itself), starts the toy too.
function listenenter() {
    if (entering) return;
    entering = true;
    window.addEventListener('keydown', (e) => {
        if (e.key !== 'Enter' || !waiting || e.ctrlKey || e.altKey || e.metaKey) return;
        if (e.target && e.target.closest &&
            e.target.closest('button, input, select, textarea, a[href]'))
            return;
        const p = program();
        if (p) p['_page_begin']();
    });
}
