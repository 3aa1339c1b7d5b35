// The page: sizes the picture, invites the pointer, starts the program, and sets up the save
// and the controls. The program runs on the page's own thread, so the page asks nothing of its
// host: any static host serves it, and another site's page may embed it.
import {announce} from './announce.js';
import {controls} from './controls.js';
import {embedcode} from './embedcode.js';
import {fit} from './fit.js';
import {invite} from './invite.js';
import {keepsession} from './save.js';
import {share} from './share.js';
import {start} from './start.js';
import {askhold, holdsfirst, starting} from './starting.js';
import {timeline} from './timeline.js';
import {watch} from './watch.js';

function begin() {
    const canvas = document.getElementById('canvas');
    const main = document.querySelector('main');
    const trouble = (id) => {
        canvas.hidden = true;
        document.getElementById('view').hidden = true;
        document.getElementById('invite').hidden = true;
        document.getElementById(id).hidden = false;
    };
    if (typeof WebAssembly != 'object') {
        trouble('nowasm');
        console.error('Error: This browser runs no WebAssembly, so the toy cannot start.');
        return;
    }
    fit(main, canvas);
    invite(canvas, holdsfirst());
    start(canvas, trouble);
    askhold(window.verletProgram);
    const status = controls();
    watch(status);
    if (typeof Worker == 'function') share(keepsession(), status);
    timeline();
    embedcode();
    starting();
    announce();
}

begin();
