// Time in the player's hands: Slower and Faster press '-' and '+' and show the pace, Back
// presses the left arrow (one frame back while paused; held, it repeats as a held key does), and
// while a session is watched the bar under the picture shows where it stands and how long it
// lasts. Moving the bar pauses and shows that very frame, paused; the program takes the move at
// its next screen frame.
import {program} from './program.js';

// The pace's frames a second, as the button says it.
const paces = {
    25: '\u00bc\u00d7',
    50: '\u00bd\u00d7',
    100: '1\u00d7',
    200: '2\u00d7',
    400: '4\u00d7'
};

export function timeline() {
    const bar = document.getElementById('timeline');
    const row = document.getElementById('timebar');
    const pace = document.getElementById('pace');
    const said = heard();
    const press = (character) => {
        const p = program();
        if (p) p['kitPress'](character);
    };
    // The embed's strip has the bar alone.
    const clicked = (id, f) => {
        const button = document.getElementById(id);
        if (button) button.addEventListener('click', f);
    };
    clicked('slower', () => press(45));
    clicked('faster', () => press(43));
    const back = document.getElementById('back');
    if (back) {
        holdable(
            back,
            () => {
                const p = program();
                if (p) p['kitPressSpecial'](75);
            },
            keyrepeat(),
        );
    }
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
        if (pace && pace.textContent !== word) pace.textContent = word;
        row.classList.toggle('away', !watching);
        bar.disabled = !watching;
        if (!watching || moving) return;
        const [shown, first, last] = [0, 1, 2].map((w) => p['_page_timeline'](w));
        if (bar.min !== String(first)) bar.min = String(first);
        if (bar.max !== String(last)) bar.max = String(last);
        if (bar.value !== String(shown)) bar.value = String(shown);
        bar.setAttribute(
            'aria-valuetext', `frame ${shown} of ${last}, ${(shown / 100).toFixed(2)} s`);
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
    window.verletSays = (w, ...rest) => {
        word = w;
        listener();
        if (typeof before == 'function') before(w, ...rest);
    };
    return {word: () => word, pausing: () => (word |= 1), listen: (f) => (listener = f)};
}

// The keyboard's repeat as the page sees it: the wait before a held key's first repeat and the
// time between repeats. The page cannot ask the system, so it learns them from a key the player
// holds, and takes the usual half a second and 30 a second until then.
function keyrepeat() {
    const repeat = {delay: 500, every: 33};
    const within = (t, low, high) => Math.min(Math.max(t, low), high);
    let key = '', down = 0, last = 0;
    window.addEventListener('keydown', (e) => {
        if (!e.repeat || e.key !== key) {
            [key, down, last] = [e.key, e.timeStamp, 0];
            return;
        }
        if (last) repeat.every = within(e.timeStamp - last, 10, 500);
        else repeat.delay = within(e.timeStamp - down, 100, 2000);
        last = e.timeStamp;
    }, true);
    return repeat;
}

// A button that presses once when the pointer or finger goes down on it and, held, again after
// the keyboard's repeat delay and then at its rate, as a held key does, until it is let go, the
// pointer leaves it or the browser takes the touch back. A key on the focused button (Enter,
// Space) presses it once, as a click.
function holdable(button, press, repeat) {
    let timer = 0;
    const stop = () => {
        clearTimeout(timer);
        timer = 0;
    };
    const again = (wait) => {
        timer = setTimeout(() => {
            press();
            again(repeat.every);
        }, wait);
    };
    button.addEventListener('pointerdown', (e) => {
        if (e.button !== 0) return;
        stop();
        // A finger is held to the button it went down on; let go, so sliding off it stops too.
        if (button.hasPointerCapture(e.pointerId)) button.releasePointerCapture(e.pointerId);
        press();
        again(repeat.delay);
    });
    for (const end of ['pointerup', 'pointerleave', 'pointercancel'])
        button.addEventListener(end, stop);
    window.addEventListener('blur', stop);
    // The press came with the pointer; a click without one (detail 0) is a key's.
    button.addEventListener('click', (e) => {
        if (e.detail === 0) press();
    });
    // A long press on a phone would open the browser's menu and take the touch.
    button.addEventListener('contextmenu', (e) => e.preventDefault());
    button.style.touchAction = 'none';
}
