// A session file named by its address, played as a chosen file plays: only a file of the
// embed's own site. A file of any other site is refused, so a host can play nothing through the
// embed that the embed's own site does not offer.
import {playfile} from './watch.js';

// status is the controls' status line (controls.js).
export function fetchsession(address, status) {
    let url = null;
    try {
        url = new URL(address, location.href);
    } catch {
        url = null;
    }
    if (!url || url.origin !== location.origin || !/^https?:$/.test(url.protocol)) {
        const why = 'Could not play the session: it must be a file of this site.';
        console.warn(why);
        return status.tell(why);
    }
    const name = filename(url);
    fetch(url, {credentials: 'same-origin'})
        .then((response) => {
            if (!response.ok) throw new Error('the site answered ' + response.status);
            return response.blob();
        })
        .then((blob) => playfile(new File([blob], name), status))
        .catch((e) => status.tell('Could not play ' + name + ': ' + e.message + '.'));
}

function filename(url) {
    const last = url.pathname.split('/').pop();
    try {
        return decodeURIComponent(last) || 'the session';
    } catch {
        return last || 'the session';
    }
}
