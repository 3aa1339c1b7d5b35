// Watching a session file, chosen with the button or dropped anywhere on the page: the program
// plays it again, and a click or a touch on the picture while it plays hands the pointer back.
// status is the controls' status line (controls.js).
import {program} from './program.js';

export function watch(status) {
    const chooser = document.getElementById('sessionfile');
    document.getElementById('watch').addEventListener('click', () => chooser.click());
    chooser.addEventListener('change', () => {
        play(chooser.files[0], status);
        chooser.value = '';
    });
    takedrops(status);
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

function play(file, status) {
    const p = program();
    if (!p || !file) return;
    // An hour of play is a few megabytes.
    if (file.size > 32 << 20)
        return status.tell(
            'Could not play ' + file.name + ': it is too large to be a session file.');
    file.text().then(
        (text) => hand(p, file.name, text, status),
        () => status.tell('Could not read ' + file.name + '.'));
}

// Hands the file's text to the program, as a C string in its memory.
function hand(p, name, text, status) {
    // A C string ends at its first NUL; such a file is no pointer file anyway.
    text = text.replace(/\0/g, '\ufffd');
    const length = p['lengthBytesUTF8'](text) + 1;
    const at = p['_malloc'](length);
    if (!at) return status.tell('Could not play ' + name + ': out of memory.');
    p['stringToUTF8'](text, at, length);
    const ok = p['_page_watch'](at);
    p['_free'](at);
    if (!ok)
        return status.tell(
            'Could not play ' + name + ': ' + p['UTF8ToString'](p['_page_refused']()) + '.');
    status.watching(name);
}
