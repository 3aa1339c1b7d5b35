// The embed's script interface: the page around the frame drives the toy by postMessage, in the
// shape embedded video players take ({method, value} in, {event, data} out). Each command asks
// the program what a control of the page asks, a key it stands for or the timeline's move, so a
// host can do nothing a player could not do with the buttons. Only the frame's parent is heard,
// and its page is never read: events go back by postMessage alone.
import {fetchsession} from './fetchsession.js';
import {program} from './program.js';
import {playlink} from './share.js';

// The paces a host may ask for, as frames a second, by how many times the toy's own pace.
const paces = new Map([[0.25, 25], [0.5, 50], [1, 100], [2, 200], [4, 400]]);
const events = ['ready', 'playing', 'paused', 'frame', 'ended'];
// The longest link a session plays from, with room for its page's address, and the last frame
// of a day of play, the longest session a file holds.
const longestwatch = 2 * 1024 * 1024 + 4096;
const lastframe = 24 * 3600 * 100;
// At most this many frame events a second, and commands kept until the program runs.
const framespersecond = 10;
const waitinglimit = 64;

// The program's word (controls.js): paused (1), watching (2), at a watched session's end (4),
// the live toy's first frame held until it is started (8).
let word = 0;
// Whether the program has said its word yet: commands run only after, so that they see it.
let spoken = false;

const press = (p, character) => p['kitPress'](character);

// What each command does once the program runs. value was checked by `fits`.
const methods = {
    // As Play: a toy not yet begun begins, one paused or ended goes on.
    play: {fits: none, run: (p) => (word & 8 ? p['_page_begin']() : word & 5 && press(p, 32))},
    // A toy not yet begun begins paused, on its first frame.
    pause: {fits: none, run: (p) => (word & 8 ? (p['_page_begin'](), press(p, 32)) : !(word & 5) && press(p, 32))},
    restart: {fits: none, run: (p) => press(p, 114)},
    step: {fits: none, run: (p) => press(p, 46)},
    setPace: {fits: (v) => paces.has(v), run: setpace},
    // As the timeline: it moves only in a watched session.
    seek: {
        fits: (v) => Number.isInteger(v) && v >= 0 && v <= lastframe,
        run: (p, v) => word & 2 && p['_page_seek'](v),
    },
    watch: {
        fits: (v) => typeof v == 'string' && v.length > 0 && v.length <= longestwatch,
        run: (p, v, status) => watch(v, status),
    },
};

function none(v) { return v === undefined; }

// The pace moves a step at a time, as Slower and Faster press '-' and '+': down to the slowest
// (a pace stays at either end), then up to the pace asked for. So paces asked for one after the
// other, before the program has taken the keys of the first, end on the last.
function setpace(p, value) {
    for (let i = 0; i < 4; ++i) press(p, 45);
    for (let at = 25; at < paces.get(value); at *= 2) press(p, 43);
}

// A link (its fragment is the session, whatever page it names) or a file of the embed's site.
function watch(value, status) {
    const mark = value.indexOf('#');
    if (mark >= 0) return playlink(value.slice(mark + 1), status);
    if (value.startsWith('vt1.')) return playlink(value, status);
    fetchsession(value, status);
}

// Each kind of malformed message is told once in the console, however many come.
const told = new Set();
function ignored(kind, why) {
    if (told.has(kind)) return;
    told.add(kind);
    console.warn('verlet-toy ignored a message from its host: ' + why + '.');
}

// What a message asks, checked: [method, value], or null for one that is ignored.
function checked(data) {
    if (typeof data != 'object' || data === null || Array.isArray(data))
        return ignored('shape', 'it is no {method, value} object'), null;
    const keys = Object.keys(data);
    if (typeof data.method != 'string' || keys.some((k) => k !== 'method' && k !== 'value'))
        return ignored('shape', 'it is no {method, value} object'), null;
    const {method, value} = data;
    if (method === 'addEventListener' || method === 'removeEventListener') {
        if (!events.includes(value))
            return ignored('event', 'no event is called ' + shown(value)), null;
        return [method, value];
    }
    if (!Object.prototype.hasOwnProperty.call(methods, method))
        return ignored('method', 'no method is called ' + shown(method)), null;
    if (!methods[method].fits(value))
        return ignored('value ' + method, shown(value) + ' is no value for ' + method), null;
    return [method, value];
}

// A value as the console shows it, short.
function shown(value) {
    const text = typeof value == 'string' ? JSON.stringify(value) : String(value);
    return text.length > 40 ? text.slice(0, 40) + '\u2026' : text;
}

// status is the controls' status line (controls.js).
export function embedapi(status) {
    if (window.parent === window) return;
    const host = window.parent;
    // The hosts listening, by event: each its window and its origin, the target of what it gets.
    const listening = new Map(events.map((name) => [name, []]));
    const tell = (name, data) => {
        for (const {source, origin} of listening.get(name))
            source.postMessage(data === undefined ? {event: name} : {event: name, data}, origin);
    };
    let ready = false;
    const waiting = [];
    const run = ([method, value]) => {
        const p = program();
        methods[method].run(p, value, status);
    };
    window.addEventListener('message', (e) => {
        if (e.source !== host) return;
        const asked = checked(e.data);
        if (!asked) return;
        const [method, value] = asked;
        if (method === 'addEventListener' || method === 'removeEventListener') {
            // An opaque origin (a sandboxed host) can be reached only with "*".
            const origin = e.origin === 'null' ? '*' : e.origin;
            const list = listening.get(value).filter((l) => l.origin !== origin);
            if (method === 'addEventListener') list.push({source: host, origin});
            listening.set(value, list);
            if (method === 'addEventListener' && value === 'ready' && ready)
                host.postMessage({event: 'ready'}, origin);
            return;
        }
        if (ready) return run(asked);
        if (waiting.length < waitinglimit) return waiting.push(asked);
        ignored('early', 'more commands came before the toy ran than it keeps');
    });
    hear(tell);
    frames(listening, tell);
    const start = setInterval(() => {
        if (!program() || !spoken) return;
        clearInterval(start);
        ready = true;
        // Ready says nothing of the toy or the host, so any page around it may hear it.
        host.postMessage({event: 'ready'}, '*');
        waiting.splice(0).forEach(run);
    }, 50);
}

// The program's word, heard beside the controls: playing as the toy goes on or a session starts
// playing, paused as it pauses, and ended as a watched session reaches its end.
function hear(tell) {
    const before = window.verletSays;
    const running = (w) => (w & 13) == 0;
    window.verletSays = (w, ...rest) => {
        const was = word;
        word = w;
        spoken = true;
        if (typeof before == 'function') before(w, ...rest);
        if (w & 1 && !(was & 1)) tell('paused');
        if (running(w) && (!running(was) || (w & 2 && !(was & 2)))) tell('playing');
        if (w & 4 && !(was & 4)) tell('ended');
    };
}

// The frame shown and the frames of the session, at most framespersecond times a second, while
// a host listens; the last frame reached always goes, once the time allows.
function frames(listening, tell) {
    let sent = -1, at = 0;
    const look = (now) => {
        requestAnimationFrame(look);
        const p = program();
        if (!p || !p['_page_timeline'] || listening.get('frame').length == 0) return;
        if (now - at < 1000 / framespersecond) return;
        const frame = p['_page_timeline'](0);
        if (frame < 0 || frame === sent) return;
        sent = frame;
        at = now;
        tell('frame', {frame, total: p['_page_timeline'](2) + 1});
    };
    requestAnimationFrame(look);
}
