// The page as the eye sees it, for the peers bench: a real Chromium window on a private Xvfb,
// watched from the X server by bench/screen-spot. What the X server holds is what the browser's
// compositor put on the screen, after the canvas went through the page's frame (or straight from
// a worker's OffscreenCanvas) and the compositor's own frame; the checker in watch.js sees only
// the canvas, at the end of the drawing thread's animation frame.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { chromiumflags, launch } from './browser.js';

// A private Xvfb of width x height, on a display number it picks itself; resolves to
// { display, stop }.
export function xserver(width, height) {
    return new Promise((resolve, reject) => {
        const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`,
            '-nolisten', 'tcp', '-nolisten', 'unix', '-nolock'],
        { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
        let text = '';
        child.stdio[3].on('data', (chunk) => {
            text += chunk;
            if (text.endsWith('\n'))
                resolve({ display: `:${text.trim()}`, stop: () => child.kill() });
        });
        child.on('error', reject);
        child.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
    });
}

// Chromium in a window of width x height at the screen's corner, as launch (browser.js) starts
// it but not headless. The page is the window's own size (no viewport of Playwright's).
export function launchonscreen(display, width, height) {
    return launch({
        headless: false,
        env: { ...process.env, DISPLAY: display },
        args: [...chromiumflags, '--window-position=0,0', `--window-size=${width},${height}`],
        viewport: null,
    });
}

// Where page point (0, 0) is on the screen: below the browser's own bars.
export async function pageorigin(page) {
    return page.evaluate(() => [screenX + outerWidth - innerWidth, screenY + outerHeight - innerHeight]);
}

// bench/screen-spot on display: watch(x, y, r, act) resolves, once act() has run, to the
// moment (ms since the epoch) circle r about the screen pixel at point (x, y) first showed, or
// null if it did not within a second; look(x, y, r) whether it shows now.
export function spotter(program, display) {
    const child = spawn(program, [], { env: { ...process.env, DISPLAY: display },
        stdio: ['pipe', 'pipe', 'inherit'] });
    const lines = createInterface({ input: child.stdout });
    const waiting = [];
    lines.on('line', (line) => waiting.shift()?.(line));
    const next = () => new Promise((resolve) => waiting.push(resolve));
    const ask = (line) => {
        const answer = next();
        child.stdin.write(`${line}\n`);
        return answer;
    };
    const seen = (line) => (line.startsWith('SEEN ') ? Number(line.slice(5)) : null);
    return {
        async watch(x, y, r, act) {
            const ready = next();
            const answer = next();
            child.stdin.write(`WATCH ${Math.floor(x)} ${Math.floor(y)} ${r}\n`);
            if (await ready !== 'READY') throw new Error('screen-spot did not start watching');
            await act();
            return seen(await answer);
        },
        look: async (x, y, r) => seen(await ask(`LOOK ${Math.floor(x)} ${Math.floor(y)} ${r}`)) !== null,
        stop: () => child.kill(),
    };
}
