// Starting the program, on the page's own thread: the browser calls it once a screen frame from
// then on (kit/web/page.h), on any host and inside any other site's frame alike.
import {early} from './early.js';

const programjs = 'verlet-toy.js';
const programwasm = 'verlet-toy.wasm';

// The program's module. The count of the frame on its canvas is window.verletFrames, so the
// page can tell its frame rate; the program reads it when asked (Module.kitFrames), so the page's
// script does nothing per frame. It is undefined until the first frame is on the canvas.
const program = {};
Object.defineProperty(window, 'verletFrames', {
    get: () => (program['kitFrames'] ? program['kitFrames']() : undefined),
});

// The picture's canvas and room, and trouble(id), which shows the line of that id in the
// picture's place; null, with the line shown, where the browser runs no WebAssembly.
export function picture() {
    const canvas = document.getElementById('canvas');
    const main = document.querySelector('main');
    const view = document.getElementById('view');
    const trouble = (id) => {
        canvas.hidden = true;
        if (view) view.hidden = true;
        document.getElementById('invite').hidden = true;
        document.getElementById(id).hidden = false;
    };
    if (typeof WebAssembly != 'object') {
        trouble('nowasm');
        console.error('Error: This browser runs no WebAssembly, so the toy cannot start.');
        return null;
    }
    return {canvas, main, trouble};
}

// Starts the program on `canvas`; trouble(id) shows the line of that id in the picture's place.
// The promise it returns is kept once the program runs, its first frame on the canvas, and
// gives null where its script did not load.
export function start(canvas, trouble) {
    const unloaded = (src) => {
        trouble('unloaded');
        console.error('Error: ' + src + ' could not be loaded, so the toy cannot start.');
    };
    // The first drawing context of a page takes a while to make; it is made here, while the
    // program downloads, and the program gets the same one. Nothing is drawn on it (the canvas
    // is black by its style): a canvas drawn on now would have the browser make it a second
    // picture for the screen at the program's first frame.
    canvas.getContext('2d', {alpha: false});
    window.verletProgram = program;
    program.instantiateWasm = instantiator(() => unloaded(programwasm));
    return early.script.then(() => window.verletToy(program), () => {
        unloaded(programjs);
        return null;
    });
}

// The program's Module.instantiateWasm: the WebAssembly compiled while the page was read; a host
// that serves it under another type than application/wasm leaves it to be compiled from its
// bytes here. failed() is called where neither works.
function instantiator(failed) {
    return (imports, receive) => {
        early.compiled
            .then(
                (module) => WebAssembly.instantiate(module, imports)
                                .then((instance) => receive(instance, module)),
                () => frombytes(imports).then((made) => receive(made.instance, made.module)))
            .catch(() => failed());
        return {};
    };
}

function frombytes(imports) {
    return fetch(programwasm, {credentials: 'same-origin'})
        .then((response) => {
            if (!response.ok) throw new Error(response.status);
            return response.arrayBuffer();
        })
        .then((bytes) => WebAssembly.instantiate(bytes, imports));
}
