// What the page tests and the page's benchmark share: the web build's folders, web/serve.py or a
// plain static server on a free port, headless Chromium with software rendering, the CPU time of
// every process the browser runs, what a page complains of, and a PNG's pixels.
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const build = path.resolve(process.env.VERLET_WEB_BUILD || path.join(root, 'build-web'));
export const site = path.join(build, 'web');
// What make web-dist writes for a host: the folder and its .zip.
export const dist = path.join(build, 'dist', 'verlet-toy-web');
export const distzip = `${dist}.zip`;

// Serves the web build, or another folder, with web/serve.py; resolves to the server and the
// address it printed.
export function serve(folder = site) {
    return new Promise((resolve, reject) => {
        const child = spawn('python3', [path.join(root, 'web', 'serve.py'), folder], {
            env: { ...process.env, PORT: '0' },
            stdio: ['ignore', 'pipe', 'inherit'],
        });
        let text = '';
        child.stdout.on('data', (chunk) => {
            text += chunk;
            const found = text.match(/^(http:\/\/127\.0\.0\.1:\d+\/)$/m);
            if (found) resolve({ child, url: found[1] });
        });
        child.on('exit', (code) => reject(new Error(`serve.py exited with ${code}: ${text}`)));
    });
}

// Serves folder as most hosts serve files, with no headers of our own: Python's http.server on a
// free port. Resolves to the server and its address.
export function servestatic(folder) {
    return new Promise((resolve, reject) => {
        // Unbuffered, so its line with the port arrives at once.
        const child = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
            '--directory', folder], { stdio: ['ignore', 'pipe', 'ignore'] });
        let text = '';
        child.stdout.on('data', (chunk) => {
            text += chunk;
            const found = text.match(/ port (\d+) /);
            if (found) resolve({ child, url: `http://127.0.0.1:${found[1]}/` });
        });
        child.on('exit', (code) => reject(new Error(`http.server exited with ${code}: ${text}`)));
    });
}

// What every Chromium here starts with: no GPU, and none of its calls out to the network.
export const chromiumflags = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// Debian's Chromium, headless and without a GPU, in a profile of its own that close() removes.
export async function launch(options = {}) {
    const profile = mkdtempSync(path.join(tmpdir(), 'verlet-chromium-'));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: '/usr/bin/chromium',
        headless: true,
        args: ['--headless', ...chromiumflags],
        viewport: { width: 1000, height: 700 },
        acceptDownloads: true,
        ...options,
    });
    return {
        context,
        close: async () => {
            await context.close();
            rmSync(profile, { recursive: true, force: true });
        },
    };
}

// Seconds of CPU, user and system, spent so far by every process this one started (the server
// and the browser with all its renderer, GPU and utility processes) except those named in skip.
export function cputime(skip = []) {
    const parent = new Map();
    const ticks = new Map();
    for (const entry of readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
            // The command name may hold spaces and parentheses; the fields follow the last ')'.
            const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
            parent.set(Number(entry), Number(fields[1]));
            ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
        } catch {
            // The process ended while the folder was read.
        }
    }
    let total = 0;
    for (const [pid, t] of ticks) {
        if (pid === process.pid || skip.includes(pid)) continue;
        let p = pid;
        while (p > 1 && p !== process.pid) p = parent.get(p) ?? 0;
        if (p === process.pid) total += t;
    }
    // Linux counts these times in ticks of 1/100 s on every architecture Debian ships.
    return total / 100;
}

// The console's errors and warnings and the failed requests of a page, as they come.
export function listen(p) {
    const said = [];
    p.on('console', (m) => {
        if (m.type() === 'error' || m.type() === 'warning') said.push(`${m.type()}: ${m.text()}`);
    });
    p.on('pageerror', (e) => said.push(`page error: ${e.message}`));
    p.on('requestfailed', (r) => said.push(`request failed: ${r.url()}`));
    return said;
}

// A PNG's size and the pixels of it that are bright (each channel over 127, as [x, y]) or white
// (as indices), decoded by the browser in decoder, a page of its own.
// A crop [x, y, width, height] takes that part of the PNG alone.
export async function pngpixels(decoder, png, kind, crop = null) {
    return decoder.evaluate(async ([b64, kind, crop]) => {
        const blob = await (await fetch(`data:image/png;base64,${b64}`)).blob();
        const bitmap = await createImageBitmap(blob);
        const [cx, cy, cw, ch] = crop || [0, 0, bitmap.width, bitmap.height];
        const copy = document.createElement('canvas');
        [copy.width, copy.height] = [cw, ch];
        const context = copy.getContext('2d', { willReadFrequently: true });
        context.drawImage(bitmap, -cx, -cy);
        const data = context.getImageData(0, 0, copy.width, copy.height).data;
        const found = [];
        for (let i = 0; i < data.length; i += 4) {
            if (kind === 'bright' && data[i] > 127 && data[i + 1] > 127 && data[i + 2] > 127)
                found.push([(i / 4) % copy.width, Math.floor(i / 4 / copy.width)]);
            if (kind === 'white' && data[i] === 255 && data[i + 1] === 255 && data[i + 2] === 255)
                found.push(i / 4);
        }
        return { width: copy.width, height: copy.height, found };
    }, [png.toString('base64'), kind, crop]);
}
