// The embed (embed.html): the page's program and modules inside another site's frame, with only
// the picture, a strip of controls and the script interface (embedapi.js). A session to play
// comes as a link's fragment, or as ?session=FILE, a file of the embed's own site.
import {controls} from './controls.js';
import {embedapi} from './embedapi.js';
import {fetchsession} from './fetchsession.js';
import {fit} from './fit.js';
import {invite} from './invite.js';
import {program} from './program.js';
import {openlinks, whenrunning} from './share.js';
import {announce} from './announce.js';
import {picture, start} from './start.js';
import {askhold, holdsfirst, starting} from './starting.js';
import {timeline} from './timeline.js';
import {handingback} from './watch.js';

function begin() {
    const shown = picture();
    if (!shown) return;
    const {canvas, main, trouble} = shown;
    fit(main, canvas, true);
    invite(canvas, holdsfirst());
    start(canvas, trouble);
    askhold(window.verletProgram);
    const status = controls();
    handingback(status);
    timeline();
    starting();
    announce();
    // A click puts the focus on the picture, so the keys go to the toy from then on.
    canvas.addEventListener('pointerdown', () => canvas.focus({preventScroll: true}));
    const from = new URLSearchParams(location.search).get('session');
    if (from !== null) whenrunning(() => fetchsession(from, status));
    openlinks(status);
    embedapi(status);
    letreadsgo();
}

// The embed saves nothing, so the session's reads the program keeps for a save are taken and
// let go, as the page's save takes them.
function letreadsgo() {
    setInterval(() => {
        const p = program();
        if (p && p['_page_takereads']) p['_page_takereads']();
    }, 250);
}

begin();
