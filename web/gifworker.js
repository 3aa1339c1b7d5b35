// The page's saving as a worker: the page posts the session's pointer file as it grows,
//   {text: 'more lines', frames: N}   (N: the frames the session has run)
// and asks for what a save holds for a session of N frames,
//   {save: N, id: any}
// to which the worker answers {id, pointers: 'the pointer file', gif: ArrayBuffer}, or with
// {id, error: 'why'} in place of the GIF (or of both, for a fault of the file). Messages that
// come while the program loads wait for it. A fault of the file ends the maker: every later
// answer names it.
var verletSave = {maker: 0, waiting: [], fault: ''};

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
    if (typeof message.save != 'number') return;
    if (save.fault) return postMessage({id: message.id, error: save.fault});
    var pointers = UTF8ToString(_gif_pointerfile(save.maker, message.save));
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
