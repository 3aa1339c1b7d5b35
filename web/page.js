// The page: sizes the picture, invites the pointer, starts the programs, and sets up the save
// and the controls. Threads and shared memory make the toy cheaper, but browsers allow them only
// in a page isolated from other origins, which takes two headers from the server. Without them
// (most hosts, or a page embedded in another site's) the program built for one thread runs
// instead, and shows the same frames.
import {controls} from './controls.js';
import {fit} from './fit.js';
import {invite} from './invite.js';
import {keepsession} from './save.js';
import {start} from './start.js';
import {watch} from './watch.js';

function begin() {
    const canvas = document.getElementById('canvas');
    const main = document.querySelector('main');
    const threaded = window.crossOriginIsolated === true;
    const top = threaded ? overcanvas(canvas, main) : null;
    const trouble = (id) => {
        main.querySelectorAll('canvas').forEach((c) => {
            c.hidden = true;
        });
        document.getElementById('invite').hidden = true;
        document.getElementById(id).hidden = false;
    };
    if (typeof WebAssembly != 'object') {
        trouble('nowasm');
        console.error('Error: This browser runs no WebAssembly, so the toy cannot start.');
        return;
    }
    fit(main, canvas);
    invite(canvas);
    document.documentElement.dataset.threads = threaded ? 'on' : 'off';
    document.documentElement.dataset.program = 'one thread';
    document.getElementById('mode').textContent =
        threaded ? 'Runs on worker threads.' : 'Runs on the page\u2019s own thread.';
    start(threaded, canvas, top, trouble);
    if (typeof Worker == 'function') keepsession();
    watch(controls());
}

// A threaded page shows the one-thread program's first frames on a canvas over its own, since
// that program shows a frame long before the threaded one has its workers up.
function overcanvas(canvas, main) {
    const top = document.createElement('canvas');
    top.id = 'startcanvas';
    top.width = canvas.width;
    top.height = canvas.height;
    main.insertBefore(top, canvas.nextSibling);
    return top;
}

begin();
