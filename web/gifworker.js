// The page's saving as a worker: the page posts the session's pointer file as it grows,
//   {text: 'more lines', frames: N}   (N: the frames the session has run)
// and asks for what a save holds for a session of N frames,
//   {save: N, id: any}
// to which the worker answers {id, pointers: 'the pointer file', gif: ArrayBuffer}, or with
// {id, error: 'why'} in place of the GIF (or of both, for a fault of the file). The pointer file
// is the session's lines as they came, BACK lines and all, as the toy's recording writes them.
// Messages that come while the program loads wait for it. A fault of the file ends the maker:
// every later answer names it.
// It also speaks links: {link: N, page: 'address', id} answers {id, link} (or {id, error}) for
// the session's first N frames, what a going back replaced left out, and {unlink: 'address or
// fragment', id} answers {id, pointers} (or {id, error}) with the link's session as a pointer
// file.
var verletSave = {maker: 0, waiting: [], fault: ''};

// The coder's text for the strings given, or {error} where it refuses.
function verletLinkCall(f, args) {
    var held = [];
    var failed = false;
    var at = args.map(function(text) {
        var length = lengthBytesUTF8(text) + 1;
        var p = _malloc(length);
        if (!p) failed = true;
        else stringToUTF8(text, p, length);
        held.push(p);
        return p;
    });
    var answer = {error: 'out of memory'};
    if (!failed) {
        var out = f.apply(null, at);
        if (out) {
            var text = UTF8ToString(out);
            _free(out);
            answer = text.lastIndexOf('error: ', 0) === 0 ? {error: text.slice(7)} : {text: text};
        }
    }
    held.forEach(function(p) {
        if (p) _free(p);
    });
    return answer;
}

function verletLinkHandle(message) {
    if (typeof message.unlink == 'string') {
        var read = verletLinkCall(_verlet_link_session, [message.unlink]);
        return postMessage({id: message.id, pointers: read.text, error: read.error});
    }
    var save = verletSave;
    if (save.fault) return postMessage({id: message.id, error: save.fault});
    var pointers = UTF8ToString(_gif_pointerfile(save.maker, message.link));
    var made = verletLinkCall(_verlet_session_link, [pointers, String(message.page)]);
    postMessage({id: message.id, link: made.text, error: made.error});
}

function verletSaveHandle(message) {
    var save = verletSave;
    if (!save.fault && !save.maker) save.fault = 'the GIF maker could not start';
    if (typeof message.text == 'string' && message.text && !save.fault) {
        var length = lengthBytesUTF8(message.text) + 1;
        var text = _malloc(length);
        if (!text) {
            save.fault = 'out of memory';
        } else {
            stringToUTF8(message.text, text, length);
            if (!_gif_add(save.maker, text)) save.fault = UTF8ToString(_gif_error(save.maker));
            _free(text);
        }
    }
    if (typeof message.frames == 'number' && !save.fault) _gif_follow(save.maker, message.frames);
    if (typeof message.link == 'number' || typeof message.unlink == 'string')
        return verletLinkHandle(message);
    if (typeof message.save != 'number') return;
    if (save.fault) return postMessage({id: message.id, error: save.fault});
    var pointers = UTF8ToString(_gif_asplayed(save.maker, message.save));
    if (!_gif_make(save.maker, message.save))
        return postMessage({id: message.id, pointers: pointers,
                            error: UTF8ToString(_gif_error(save.maker))});
    var at = _gif_data(save.maker);
    var bytes = HEAPU8.slice(at, at + _gif_size(save.maker));
    postMessage({id: message.id, pointers: pointers, gif: bytes.buffer}, [bytes.buffer]);
}

onmessage = function(e) {
    if (verletSave.waiting) verletSave.waiting.push(e.data);
    else verletSaveHandle(e.data);
};

Module['onRuntimeInitialized'] = function() {
    verletSave.maker = _gif_open();
    var waiting = verletSave.waiting;
    verletSave.waiting = null;
    waiting.forEach(verletSaveHandle);
};
