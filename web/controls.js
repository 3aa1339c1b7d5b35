// The controls beside the heading: Restart, Pause and Step press the keys they stand for (R,
// Space, '.'). The program says what it does (window.verletSays, a word of bits): paused (1),
// watching a file (2), or holding a file's last frame (4), which a click on the picture ends; the
// live toy then starts afresh. The line below the picture says it.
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
    return statusline();
}

function statusline() {
    const state = document.getElementById('state');
    const pause = document.getElementById('pause');
    let now = 0, watched = '';
    function say() {
        pause.textContent = now & 1 ? 'Go on' : 'Pause';
        state.textContent = line(now, watched);
    }
    window.verletSays = (word) => {
        now = word;
        say();
    };
    return {
        watching: (name) => {
            watched = name;
        },
        tell: (message) => {
            state.textContent = message;
        },
        playing: () => (now & 2) != 0,
    };
}

// What the line below the picture says for the program's word.
function line(now, watched) {
    if (now & 4) return 'The end of ' + watched + ': click the picture or press a key to play';
    if (now & 2)
        return 'Watching ' + watched + (now & 1 ? ', paused' : '') + '. Click the picture to play.';
    return now & 1 ? 'Paused' : '';
}

function buttons() {
    // A button clicked or tapped keeps no focus, so Space after it pauses rather than pressing
    // it again; the keyboard still reaches every button with Tab.
    document.querySelectorAll('header button, footer button').forEach((b) => {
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
