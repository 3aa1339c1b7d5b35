// What the page test and the page's benchmark share: the web build's folders, web/serve.py or a
// plain static server on a free port, headless Chromium with software rendering, and the CPU time of every process the
// browser runs.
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

// Debian's Chromium, headless and without a GPU, in a profile of its own that close() removes.
export async function launch(options = {}) {
    const profile = mkdtempSync(path.join(tmpdir(), 'verlet-chromium-'));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: '/usr/bin/chromium',
        headless: true,
        args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
            '--disable-background-networking', '--disable-component-update', '--disable-sync'],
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
