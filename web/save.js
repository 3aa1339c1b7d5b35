// Saving what was played. The toy is deterministic, so its pointer reads describe the session
// wholly: the page takes them from the program four times a second and hands them to a worker of
// their own (verlet-toy-gif.js), which follows the session by replaying them 10 seconds behind
// it. A save asks that worker for the pointer file and the GIF of the last 10 seconds, so the
// toy's own thread does no more than copy a few lines of text. The worker is started once the
// page is idle after its first frame, or by the first save asked for before that, so nothing of
// it is fetched before the toy shows; the page keeps the lines meanwhile.
const brokenline = 'Could not save: the GIF maker did not load.';

export function keepsession() {
    const saving = new Saving(document.getElementById('save'), document.getElementById('saved'));
    setInterval(() => saving.take(), 250);
    saving.button.addEventListener('click', () => saving.ask());
    return saving;
}

// One worker follows one session. One asked for a save as its session ends stays until it has
// answered, so a save asked for is never lost to a new session (after a watched file, say).
class Maker {
    // answer(reply) takes the worker's answer to a save; broke() is called where it cannot run.
    constructor(answer, broke) {
        this.worker = new Worker('verlet-toy-gif.js');
        // The id of the save it owes an answer to, or 0.
        this.owes = 0;
        // The answers of links asked for, by their ids.
        this.links = new Map();
        this.linksasked = 0;
        this.ended = false;
        this.worker.onmessage = (e) => {
            const linked = this.links.get(e.data.id);
            if (linked) {
                this.links.delete(e.data.id);
                return linked(e.data);
            }
            if (e.data.id !== this.owes) return;
            this.owes = 0;
            if (this.ended) this.worker.terminate();
            answer(e.data);
        };
        this.worker.onerror = (e) => {
            e.preventDefault();
            if (this.ended) this.worker.terminate();
            broke();
        };
    }
    // The session's lines since the last, and the frames it has run.
    follow(text, frames) { this.worker.postMessage({text, frames}); }
    ask(frames, id) {
        this.owes = id;
        this.worker.postMessage({save: frames, id});
    }
    // The link of the session's first `frames` frames on the page `page`, to answer(reply).
    link(frames, page, answer) {
        const id = 'link' + ++this.linksasked;
        this.links.set(id, answer);
        this.worker.postMessage({link: frames, page, id});
    }
    // Its session is over: it goes once it owes no answer.
    end() {
        this.ended = true;
        if (!this.owes) this.worker.terminate();
    }
}

// Calls f once the page is idle, or a while from now where the browser cannot tell.
function idle(f) {
    if (typeof requestIdleCallback == 'function') requestIdleCallback(f, {timeout: 3000});
    else setTimeout(f, 1000);
}

class Saving {
    constructor(button, saved) {
        this.button = button;
        this.saved = saved;
        this.maker = null;
        this.session = 0;
        this.broken = false;
        // The save waited for, by its id.
        this.asked = 0;
        this.urls = [];
        // The session's lines no maker has had yet, and whether one is wanted now.
        this.pending = '';
        this.wanted = false;
        this.idling = false;
    }

    // Hands the session's new lines to its maker and returns the frames the session has run, or
    // -1 before the program records. The program records from its first frame, which defines
    // verletFrames.
    take() {
        const program = window.verletProgram;
        if (window.verletFrames === undefined || !program || !program['calledRun'] ||
            !program['_page_takereads'])
            return -1;
        const frames = program['_page_takereads']();
        const text = program['UTF8ToString'](program['_page_readstext']());
        // After a watched file the live toy starts afresh, and a new session with it.
        if (program['_page_sessionnumber']() !== this.session) {
            this.session = program['_page_sessionnumber']();
            if (this.maker) this.maker.end();
            this.maker = null;
            this.pending = '';
        }
        this.button.classList.remove('waiting');
        if (!this.idling) {
            this.idling = true;
            idle(() => {
                this.wanted = true;
                this.take();
            });
        }
        this.pending += text;
        if (!this.maker && this.wanted)
            this.maker = new Maker((reply) => this.done(reply), () => this.broke());
        if (this.maker) {
            this.maker.follow(this.pending, frames);
            this.pending = '';
        }
        return frames;
    }

    // The save control: the pointer file of every frame the session has run, and the GIF of its
    // last 10 seconds, which shows the frames counted from 0 that are even, as the recorder's GIF
    // of the same file does.
    ask() {
        if (this.broken) return this.finish(brokenline);
        this.wanted = true;
        const frames = this.take();
        if (frames < 1) return this.finish('Nothing has been played yet.');
        this.urls.forEach((u) => URL.revokeObjectURL(u));
        this.urls = [];
        this.button.disabled = true;
        // The button keeps its width while it says it is saving, so nothing beside it moves.
        this.button.style.minWidth = this.button.getBoundingClientRect().width + 'px';
        this.button.textContent = 'Saving\u2026';
        this.saved.textContent = '';
        this.maker.ask(frames, ++this.asked);
    }

    // The link of every frame the session has run, to answer(reply): {link} or {error}.
    sharelink(page, answer) {
        if (this.broken) return answer({error: 'the link maker did not load'});
        this.wanted = true;
        const frames = this.take();
        if (frames < 1) return answer({error: 'nothing has been played yet'});
        this.maker.link(frames, page, answer);
    }

    done(reply) {
        if (reply.id !== this.asked) return;
        const links = [];
        if (reply.pointers)
            links.push(this.link(
                'verlet-toy-session.txt', new Blob([reply.pointers], {type: 'text/plain'})));
        if (reply.gif)
            links.push(
                this.link('verlet-toy-last-10s.gif', new Blob([reply.gif], {type: 'image/gif'})));
        // Both downloads start at once; the links stay for a browser that held one back.
        links.forEach((a) => a.click());
        this.finish(reply.error ? 'Could not make the GIF: ' + reply.error + '.' : 'Saved', links);
    }

    broke() {
        this.broken = true;
        this.finish(brokenline);
    }

    link(name, blob) {
        const a = document.createElement('a');
        a.href = URL.createObjectURL(blob);
        a.download = name;
        a.textContent = name;
        this.urls.push(a.href);
        return a;
    }

    finish(message, links = []) {
        this.button.disabled = false;
        this.button.textContent = 'Save what was played';
        this.saved.textContent = message;
        links.forEach((a, i) => {
            this.saved.appendChild(document.createTextNode(i ? ' and ' : ' '));
            this.saved.appendChild(a);
        });
        if (links.length > 0) this.saved.appendChild(document.createTextNode('.'));
    }
}
