// The program the page's controls go to, once it runs; else null.
export function program() {
    const p = window.verletProgram;
    return p && p['calledRun'] && p['kitPress'] && p['_page_watch_begin'] ? p : null;
}
