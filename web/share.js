// Sharing what was played as a link: the page's own address with the session after its '#',
// which no server is sent. The link coder runs in the save's worker (save.js), so the toy's
// first download stays as it was. Opening such a link plays its session as a watched file
// plays, to the frame the sharer saw last; the pointer then comes back as after a file.
import {program} from './program.js';
import {playfile} from './watch.js';

// saving is the save's face (save.js); status the controls' status line (controls.js).
export function share(saving, status) {
    const button = document.getElementById('share');
    const said = document.getElementById('saved');
    whenrunning(() => button.classList.remove('waiting'));
    button.addEventListener('click', () => {
        const page = location.href.split('#')[0];
        saving.sharelink(page, (reply) => {
            if (reply.link) return offer(reply.link, said);
            said.textContent = reply.error ? 'Could not make a link: ' + reply.error + '. ' : '';
            const save = document.createElement('button');
            save.type = 'button';
            save.textContent = 'Save the file instead';
            save.addEventListener('click', () => document.getElementById('save').click());
            said.appendChild(save);
        });
    });
    openlinks(status);
}

// The link to the share sheet where the browser offers one to a finger, else to the clipboard;
// the line says which, and how long it is. The link also stays on the line's data-link.
function offer(link, said) {
    said.dataset.link = link;
    const told = (how) => {
        said.textContent = how + ' a link of ' + link.length.toLocaleString('en') + ' characters.';
    };
    const touch = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    if (touch && navigator.share) {
        navigator.share({url: link}).then(() => told('Shared'), () => told('Made'));
    } else if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(link).then(() => told('Copied'), () => told('Made'));
    } else {
        told('Made');
    }
}

// The page opened with a link plays it, and so does a link given later in the address bar.
export function openlinks(status) {
    const open = () => {
        const fragment = location.hash.slice(1);
        if (fragment) playlink(fragment, status);
    };
    window.addEventListener('hashchange', open);
    open();
}

// Plays the session of a link's fragment. Each is read by a worker of its own, which goes once
// it has answered; a later link outdates it.
let asked = 0;
export function playlink(fragment, status) {
    const mine = ++asked;
    const reader = new Worker('verlet-toy-gif.js');
    reader.onmessage = (e) => {
        reader.terminate();
        if (mine !== asked) return;
        if (e.data.error || !e.data.pointers)
            return status.tell(
                'This link holds no session to play: ' + (e.data.error || 'it is empty') + '.');
        const file = new File([e.data.pointers], 'the shared session');
        whenrunning(() => playfile(file, status));
    };
    reader.onerror = (e) => {
        e.preventDefault();
        reader.terminate();
        if (mine === asked) status.tell('Could not read the link: its reader did not load.');
    };
    reader.postMessage({unlink: fragment, id: mine});
}

// Calls f once the program runs.
export function whenrunning(f) {
    if (program()) return f();
    const waiting = setInterval(() => {
        if (!program()) return;
        clearInterval(waiting);
        f();
    }, 50);
}
