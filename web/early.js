// Every page starts with the one-thread program (start.js): its script loads and its WebAssembly
// compiles while the page is read, and it runs once the canvas is there. Null where the browser
// runs no WebAssembly.
export const early = typeof WebAssembly == 'object' ? load() : null;

function load() {
    const script = new Promise((loaded, failed) => {
        const element = document.createElement('script');
        element.src = 'verlet-toy-nothreads.js';
        element.onload = loaded;
        element.onerror = failed;
        document.head.appendChild(element);
    });
    const compiled = typeof WebAssembly.compileStreaming == 'function' ?
        WebAssembly.compileStreaming(
            fetch('verlet-toy-nothreads.wasm', {credentials: 'same-origin'})) :
        Promise.reject();
    // Either is looked at only once the page is read.
    script.catch(() => {});
    compiled.catch(() => {});
    return {script, compiled};
}
