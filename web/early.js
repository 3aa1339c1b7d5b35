// The program's script loads and its WebAssembly compiles while the page is read; start.js runs
// it once the canvas is there. Null where the browser runs no WebAssembly.
export const early = typeof WebAssembly == 'object' ? load() : null;

function load() {
    const script = new Promise((loaded, failed) => {
        const element = document.createElement('script');
        element.src = 'verlet-toy.js';
        element.onload = loaded;
        element.onerror = failed;
        document.head.appendChild(element);
    });
    const compiled = typeof WebAssembly.compileStreaming == 'function' ?
        WebAssembly.compileStreaming(fetch('verlet-toy.wasm', {credentials: 'same-origin'})) :
        Promise.reject();
    // Either is looked at only once the page is read.
    script.catch(() => {});
    compiled.catch(() => {});
    return {script, compiled};
}
