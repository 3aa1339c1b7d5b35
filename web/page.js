// The page: sizes the picture, invites the pointer and starts the program; the controls, the
// save, the watching and the rest load once the first frame shows, so a first visit fetches
// only what that frame needs before it. The program runs on the page's own thread, so the page
// asks nothing of its host: any static host serves it, and another site may embed it.
import {fit} from './fit.js';
import {invite} from './invite.js';
import {picture, start} from './start.js';
import {askhold, enterstarts, holdsfirst} from './starting.js';

function begin() {
    const shown = picture();
    if (!shown) return;
    const {canvas, main, trouble} = shown;
    fit(main, canvas);
    invite(canvas, holdsfirst());
    const running = start(canvas, trouble);
    askhold(window.verletProgram);
    enterstarts();
    const dropped = holddrops();
    running.then((module) => module && aftershown(() => therest(dropped)));
}

// Calls f a screen frame after the first frame's; a hidden page has none, so not there.
function aftershown(f) {
    let called = false;
    const once = () => called || (called = true, f());
    requestAnimationFrame(() => requestAnimationFrame(once));
    setTimeout(once, 250);
}

// A file dropped before the controls come is kept, not opened by the browser in the page's
// place. The function returned stops that and gives the file, or null.
function holddrops() {
    let file = null;
    const over = (e) => e.preventDefault();
    const drop = (e) => {
        e.preventDefault();
        if (e.dataTransfer && e.dataTransfer.files.length > 0) file = e.dataTransfer.files[0];
    };
    document.addEventListener('dragover', over);
    document.addEventListener('drop', drop);
    return () => {
        document.removeEventListener('dragover', over);
        document.removeEventListener('drop', drop);
        return file;
    };
}

// The controls and the rest hear the program's word from now on; it says it again for them.
function therest(dropped) {
    const names =
        ['announce', 'controls', 'embedcode', 'save', 'share', 'starting', 'timeline', 'watch'];
    Promise.all(names.map((name) => import('./' + name + '.js'))).then((loaded) => {
        const {announce, controls, embedcode, keepsession, share, starting, timeline, watch} =
            Object.assign({}, ...loaded);
        const status = controls();
        watch(status, dropped());
        if (typeof Worker == 'function') share(keepsession(), status);
        timeline();
        embedcode();
        starting();
        announce();
        window.verletProgram['_page_tellagain']();
    }, (why) => console.error('Error: the page\'s controls could not be loaded: ' + why));
}

begin();
