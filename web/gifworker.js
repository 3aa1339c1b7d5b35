// The page's GIF maker as a worker: the page posts the session's pointer file as it grows,
//   {text: 'more lines', frames: N}   (N: the frames the session has run, that text included)
// and asks for a GIF of its last 10 seconds,
//   {make: N, id: any}
// to which the worker answers {id, gif: ArrayBuffer} or {id, error: 'why'}. Messages that come
// while the program loads wait for it. Any fault of the file ends the maker: every later answer
// names it.
var verletGif = {maker: 0, waiting: [], fault: ''};

function verletGifHandle(message) {
    var gif = verletGif;
    if (!gif.fault && !gif.maker) gif.fault = 'the GIF maker could not start';
    if (typeof message.text == 'string' && !gif.fault) {
        var length = lengthBytesUTF8(message.text) + 1;
        var text = _malloc(length);
        if (!text) {
            gif.fault = 'out of memory';
        } else {
            stringToUTF8(message.text, text, length);
            if (!_gif_add(gif.maker, text)) gif.fault = UTF8ToString(_gif_error(gif.maker));
            _free(text);
        }
    }
    if (typeof message.frames == 'number' && !gif.fault) _gif_follow(gif.maker, message.frames);
    if (typeof message.make != 'number') return;
    if (gif.fault) return postMessage({id: message.id, error: gif.fault});
    if (!_gif_make(gif.maker, message.make))
        return postMessage({id: message.id, error: UTF8ToString(_gif_error(gif.maker))});
    var at = _gif_data(gif.maker);
    var bytes = HEAPU8.slice(at, at + _gif_size(gif.maker));
    postMessage({id: message.id, gif: bytes.buffer}, [bytes.buffer]);
}

onmessage = function(e) {
    if (verletGif.waiting) verletGif.waiting.push(e.data);
    else verletGifHandle(e.data);
};

Module['onRuntimeInitialized'] = function() {
    verletGif.maker = _gif_open();
    var waiting = verletGif.waiting;
    verletGif.waiting = null;
    waiting.forEach(verletGifHandle);
};
