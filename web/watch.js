// Watching a session file, chosen with the button or dropped anywhere on the page: the program
// plays it again, and a click or a touch on the picture while it plays hands the pointer back.
// status is the controls' status line (controls.js); kept is a file dropped on the page before
// this was set up, played now, or null.
import {program} from './program.js';

export function watch(status, kept = null) {
    const chooser = document.getElementById('sessionfile');
    document.getElementById('watch').addEventListener('click', () => chooser.click());
    chooser.addEventListener('change', () => {
        play(chooser.files[0], status);
        chooser.value = '';
    });
    takedrops(status);
    handingback(status);
    if (kept) play(kept, status);
}

// A click or a touch on the picture while a file plays hands the pointer back.
export function handingback(status) {
    document.getElementById('canvas').addEventListener('pointerdown', () => {
        const p = program();
        if (p && status.playing()) p['_page_handback']();
    });
}

// A file dragged over the page may be dropped anywhere on it.
function takedrops(status) {
    document.addEventListener('dragover', (e) => {
        if (!e.dataTransfer || Array.prototype.indexOf.call(e.dataTransfer.types, 'Files') < 0)
            return;
        e.preventDefault();
        e.dataTransfer.dropEffect = 'copy';
        document.body.classList.add('dragging');
    });
    document.addEventListener('dragleave', (e) => {
        if (!e.relatedTarget) document.body.classList.remove('dragging');
    });
    document.addEventListener('drop', (e) => {
        document.body.classList.remove('dragging');
        if (!e.dataTransfer || e.dataTransfer.files.length == 0) return;
        e.preventDefault();
        play(e.dataTransfer.files[0], status);
    });
}

// The program reads the file's very bytes, a piece at a time, as the desktop programs read a
// file; a file chosen later stops the reading of one before it.
let reading = 0;
const piece = 1 << 20;

// A session's file, from here or from a link (share.js).
export function playfile(file, status) { play(file, status); }

function play(file, status) {
    const p = program();
    if (!p || !file) return;
    const at = p['_malloc'](piece);
    if (!at) return status.tell('Could not play ' + file.name + ': out of memory.');
    p['_page_watch_begin']();
    next(p, {file, at, mine: ++reading, status}, 0);
}

// Hands the piece of the file from `from` on, then the next, until the end or a refusal.
function next(p, read, from) {
    const {file, at, mine, status} = read;
    if (mine !== reading) return done(p, read);
    if (from >= file.size) {
        if (!p['_page_watch_end']()) return refused(p, read);
        done(p, read);
        return status.watching(file.name);
    }
    file.slice(from, from + piece).arrayBuffer().then((bytes) => {
        if (mine !== reading) return done(p, read);
        p['writeArrayToMemory'](new Int8Array(bytes), at);
        if (!p['_page_watch_piece'](at, bytes.byteLength)) return refused(p, read);
        next(p, read, from + bytes.byteLength);
    }, () => done(p, read, 'Could not read ' + file.name + '.'));
}

function refused(p, read) {
    const why = p['UTF8ToString'](p['_page_refused']());
    const {file} = read;
    nearly(file).then(
        (close) => done(
            p, read,
            close ? 'Could not play ' + file.name + ': ' + why + '.' :
                    file.name + ' is not a session file.'));
}

// Whether a file refused is nearly a session: its first line that is neither blank nor a
// comment is a session's line, or it has none such near its start. Only then is the reader's
// reason worth telling.
function nearly(file) {
    const start = 1 << 16;
    // Read as the program reads it, byte for byte: the browser's own text reading would take a
    // UTF-16 file's mark as a reason to read it as UTF-16.
    return file.slice(0, start).arrayBuffer().then((bytes) => {
        const text = new TextDecoder('utf-8').decode(bytes);
        const lines = text.split('\n');
        if (file.size > start) lines.pop();
        const first = lines.find((l) => !/^[ \t\r]*(#|$)/.test(l));
        return first === undefined || /^[ \t]*([0-9]|SCENE\b|RESTART\b|BACK\b)/.test(first);
    }, () => true);
}

// The piece's memory goes back; a message is told only for the file read last.
function done(p, read, message) {
    p['_free'](read.at);
    if (message && read.mine === reading) read.status.tell(message);
}
