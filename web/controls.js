// The controls below the picture: Restart, Pause and Step press the keys they stand for (R,
// Space, '.'). The program says what it does (window.verletSays, a word of bits, then while it
// watches the seconds played and the file's length): paused (1), watching a file (2), or holding
// a file's last frame (4), which a click on the picture ends; the live toy then starts afresh.
// The state shows on the picture's corner.
import {program} from './program.js';

// Sets the controls up, and returns the status line's face for the session files played:
// watching(name) names the file the program plays, tell(message) says a line of the page's own,
// and playing() is true while a file plays.
export function controls() {
    const row = document.getElementById('controls');
    const waiting = setInterval(() => {
        if (!program()) return;
        clearInterval(waiting);
        row.classList.remove('waiting');
    }, 100);
    buttons();
    fullscreen();
    return statusline();
}

// A touch screen is tapped, the rest clicked.
const touch = () => !!(window.matchMedia && window.matchMedia('(pointer: coarse)').matches);

function statusline() {
    const state = document.getElementById('state');
    const pause = document.getElementById('pause');
    const step = document.getElementById('step');
    const back = document.getElementById('back');
    let now = 0, watched = '', second = 0, seconds = 0;
    function say() {
        pause.textContent = now & 1 ? 'Resume' : 'Pause';
        // A frame on or back is taken only while paused.
        step.disabled = !(now & 1);
        // The embed's strip has no Back.
        if (back) back.disabled = !(now & 1);
        state.textContent = line(now, watched, second, seconds);
    }
    say();
    window.verletSays = (word, played, length) => {
        // Only a change is news: a line of the page's own (a link or a file refused) stands.
        if (word === now && (played || 0) === second && (length || 0) === seconds) return;
        now = word;
        second = played || 0;
        seconds = length || 0;
        say();
    };
    return {
        watching: (name) => {
            watched = name;
        },
        // A message of the page's own replaces whatever was said before it.
        tell: (message) => {
            // The embed has no line for a save.
            const saved = document.getElementById('saved');
            if (saved) saved.textContent = '';
            state.textContent = message;
        },
        playing: () => (now & 2) != 0,
    };
}

// What the picture's corner says for the program's word.
function line(now, watched, second, seconds) {
    const act = touch() ? 'Tap' : 'Click';
    const far = seconds > 0 ? ' (' + second + ' of ' + seconds + ' s)' : '';
    if (now & 4)
        return 'The end of ' + watched + '. ' + act + ' the picture or press a key to play.';
    if (now & 2)
        return 'Watching ' + watched + far + (now & 1 ? ', paused' : '') + '. ' + act +
            ' the picture to play.';
    return now & 1 ? 'Paused' : '';
}

function buttons() {
    // A button clicked or tapped keeps no focus, so Space after it pauses rather than pressing
    // it again; the keyboard still reaches every button with Tab.
    document.querySelectorAll('header button, footer button, #controls button').forEach((b) => {
        b.addEventListener('mousedown', (e) => e.preventDefault());
    });
    const press = (character) => {
        const p = program();
        if (p) p['kitPress'](character);
    };
    document.getElementById('restart').addEventListener('click', () => press(114));
    document.getElementById('pause').addEventListener('click', () => press(32));
    document.getElementById('step').addEventListener('click', () => press(46));
}

// The whole screen for the page, where the browser offers it (a phone's browser hides its bars
// then); the button goes where it does not.
function fullscreen() {
    const button = document.getElementById('fullscreen');
    if (!button) return;
    const root = document.documentElement;
    if (!document.fullscreenEnabled || !root.requestFullscreen) {
        button.hidden = true;
        return;
    }
    const label = () => {
        button.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    };
    label();
    document.addEventListener('fullscreenchange', label);
    button.addEventListener('click', () => {
        if (document.fullscreenElement)
            document.exitFullscreen().catch(() => {});
        else
            root.requestFullscreen().catch(() => {});
    });
}
