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
import {picture, start} from './start.js';
import {askhold, holdsfirst, starting} from './starting.js';
import {timeline} from './timeline.js';
import {watch} from './watch.js';

function begin() {
    const shown = picture();
    if (!shown) return;
    const {canvas, main, trouble} = shown;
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
