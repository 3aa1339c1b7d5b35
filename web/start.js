// Starting the programs. Every page starts with the one-thread program; a threaded page then
// loads the threaded one, which takes the session over at the frame the first has reached
// (kit/web/handover.h). Nothing that lives on with the page holds the one-thread program once
// the threaded one has taken over: it is held by the functions below alone, whose timers and
// listeners are spent by then.
import {early} from './early.js';

// The program whose canvas is the one seen: the count of the frame on its canvas is
// window.verletFrames, so the page can tell its frame rate. The program reads it when asked
// (Module.kitFrames), so the page's thread does nothing per frame.
let seen = null;
Object.defineProperty(window, 'verletFrames', {
    get: () => (seen && seen['kitFrames'] ? seen['kitFrames']() : undefined),
});

const onethreadjs = 'verlet-toy-nothreads.js';
const onethreadwasm = 'verlet-toy-nothreads.wasm';
const threadsjs = 'verlet-toy.js';

// The threaded program's canvas is the one seen (its Module.kitLive): the page counts and saves
// its frames from now on, which hold the frames the one-thread program showed before.
function threadslive() {
    seen = window.verletProgram = window.Module;
    document.documentElement.dataset.program = 'threads';
}

// Starts the one-thread program on `top` where the page is threaded (the threaded program then
// draws on `canvas`), else on `canvas`; trouble(id) shows the line of that id in the picture's
// place.
export function start(threaded, canvas, top, trouble) {
    const unloaded = (src) => {
        trouble('unloaded');
        console.error('Error: ' + src + ' could not be loaded, so the toy cannot start.');
    };
    // The first drawing context of a page takes a while to make; it is made here, while the
    // program downloads, and the program gets the same one. Nothing is drawn on it (the canvas
    // is black by its style): a canvas drawn on now would have the browser make it a second
    // picture for the screen at the program's first frame.
    (top || canvas).getContext('2d', {alpha: false});
    // The one-thread program draws on the canvas on top, if there is one, and says when it has
    // shown its first frame. It takes the page's keys only once it is the page's for good.
    const starter = threaded ? {kitCanvas: top, kitKeysLater: true} : {};
    seen = starter;
    if (!threaded) window.verletProgram = starter;
    const threads = threaded ? threadsafter(starter, unloaded) : null;
    if (threaded) starter.kitShown = threads.now;
    starter.instantiateWasm = instantiator(threaded ? threads.now : () => unloaded(onethreadwasm));
    early.script.then(() => {
        window.verletOneThread(starter);
        if (threaded) threads.later();
    }, () => (threaded ? threads.now() : unloaded(onethreadjs)));
}

// The threaded program starts once the one-thread program shows its first frame (now()), so the
// two do not share the machine before it; without that frame, it starts anyway 3 s after the
// one-thread program did (later()).
function threadsafter(starter, unloaded) {
    // ?present=worker or ?present=now has a worker present the frames, for the benchmark that
    // measures them side by side.
    const presenton = new URLSearchParams(location.search).get('present');
    let started = false, fallback = 0;
    function threads() {
        if (started) return;
        started = true;
        clearTimeout(fallback);
        window.Module = {kitStarter: starter, kitLive: threadslive, kitPresentOn: presenton};
        loadthreads(starter, unloaded);
    }
    function later() {
        if (!started) fallback = setTimeout(threads, 3000);
    }
    return {now: threads, later};
}

// The threaded program's script. Where it cannot be loaded, a running one-thread program goes on
// as on a page without the headers, and the line under the picture says so.
function loadthreads(starter, unloaded) {
    const script = document.createElement('script');
    script.src = threadsjs;
    script.onerror = () => {
        script.onerror = script.onload = null;
        if (!starter['calledRun']) return unloaded(threadsjs);
        document.getElementById('mode').textContent =
            'Runs on the page\u2019s own thread: the threaded program could not be loaded.';
        console.warn(
            'Warning: ' + threadsjs +
            ' could not be loaded, so the toy runs on the page\u2019s own thread.');
        window.verletProgram = starter;
        starter['kitListenKeys']();
    };
    script.onload = () => {
        script.onerror = script.onload = null;
    };
    document.body.appendChild(script);
}

// The one-thread program's Module.instantiateWasm: the WebAssembly compiled while the page was
// read; a host that serves it under another type than application/wasm leaves it to be compiled
// from its bytes here. failed() is called where neither works.
function instantiator(failed) {
    return (imports, receive) => {
        const compiled = early.compiled;
        // Nothing of the one-thread program stays once the threaded one has taken over.
        early.compiled = null;
        compiled
            .then(
                (module) => WebAssembly.instantiate(module, imports)
                                .then((instance) => receive(instance, module)),
                () => frombytes(imports).then((made) => receive(made.instance, made.module)))
            .catch(() => failed());
        return {};
    };
}

function frombytes(imports) {
    return fetch(onethreadwasm, {credentials: 'same-origin'})
        .then((response) => {
            if (!response.ok) throw new Error(response.status);
            return response.arrayBuffer();
        })
        .then((bytes) => WebAssembly.instantiate(bytes, imports));
}
