// What the toy does, said aloud by a screen reader: paused, playing, watching a session, its
// end, and what a save, a link or a chosen file did. One polite live region (#announce) says
// each change once, never a frame's worth of news.
import {holdsfirst} from './starting.js';

// After the controls (controls.js), whose line and word it hears.
export function announce() {
    const region = document.getElementById('announce');
    const state = document.getElementById('state');
    const saved = document.getElementById('saved');
    let last = '';
    const say = (text) => {
        text = text.replace(/\s+/g, ' ').trim();
        if (!text || text === last) return;
        last = text;
        region.textContent = text;
    };
    // The line says paused, watching and the end (and the page's own messages); playing it
    // says by saying nothing, so that is said here.
    let heard = false;
    const before = window.verletSays;
    window.verletSays = (word, ...rest) => {
        if (typeof before == 'function') before(word, ...rest);
        if (word & 8) {
            say(holdsfirst() ?
                    'Paused on the first frame. Press Play or Space to start.' :
                    'Move the pointer over the picture, or press Space or Play, to start.');
        } else if (word == 0 && heard) {
            say('Playing');
        }
        heard = true;
    };
    // The embed has no save, so no line for it.
    for (const line of [state, saved].filter((l) => l)) {
        // The seconds a watched file has played are for the eye; the region says the watching once.
        new MutationObserver(() => say(line.textContent.replace(/ \(\d+ of \d+ s\)/, '')))
            .observe(line, {childList: true, characterData: true, subtree: true});
    }
}
