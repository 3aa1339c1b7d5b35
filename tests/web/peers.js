// The page beside its matter-js peer (peer/index.html), for make bench. Runs alternate, ours,
// the peer's, then the cheapest page's, VERLET_PEER_RUNS times (default 3), each in a browser of
// its own with a fresh profile:
// - navigation to first frame: from the start of the navigation to the first lit pixel on the
//   canvas, on the fresh profile and then on two reloads;
// - CPU of all of Chromium's processes over VERLET_WEB_SECONDS (default 6), 2 s after load with
//   the pointer at rest, then while Playwright moves it round an ellipse, 50 moves a second;
// - pointer to canvas: from the page's mousemove to the end of the animation frame that put
//   circle 0's outline at the new spot on the canvas, for 60 moves to far-apart spots.
// Both pages are served by web/serve.py and looked at by the same code (watch.js). Each run also
// measures the browser's own cost of the moves, on a black canvas that only listens for them, and
// the cheapest page that shows them (peer/circle.html: one circle drawn at each move), measured
// as the two pages are.
// Prints the rows of the bench table: ours, the peer's, their ratio and the target.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build, cputime, launch, serve, site } from './browser.js';
import { pagescript } from './watch.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const runs = Number(process.env.VERLET_PEER_RUNS || 3);
const seconds = Number(process.env.VERLET_WEB_SECONDS || 6);
const moves = 60;

const matter = path.join(here, 'node_modules', 'matter-js', 'build', 'matter.min.js');
for (const file of [path.join(site, 'index.html'), matter]) {
    if (!existsSync(file)) {
        console.error(`${file} missing: run make web-bundle and make web-test-deps`);
        process.exit(1);
    }
}
// Circle 0's radius on the page, from the probe (the page's C library draws its own scene).
const probejs = path.join(build, 'tests', 'web', 'verlet-web-probe.js');
const ourradius = existsSync(probejs)
    ? Number(execFileSync(process.execPath, [probejs, 'radius0'], { cwd: path.dirname(probejs) }))
    : 41;

const peerdir = mkdtempSync(path.join(tmpdir(), 'verlet-peer-'));
copyFileSync(path.join(here, 'peer', 'index.html'), path.join(peerdir, 'index.html'));
copyFileSync(path.join(here, 'peer', 'circle.html'), path.join(peerdir, 'circle.html'));
copyFileSync(matter, path.join(peerdir, 'matter.min.js'));
const ours = await serve();
const peer = await serve(peerdir);
const pages = {
    ours: { url: ours.url, canvas: '#canvas', radius: ourradius },
    peer: { url: peer.url, canvas: 'canvas', radius: 41 },
    circle: { url: `${peer.url}circle.html`, canvas: 'canvas', radius: 41 },
};
const servers = [ours.child.pid, peer.child.pid];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function firstframe(page) {
    await page.waitForFunction(() => window.verletBench && window.verletBench.first !== null,
        null, { timeout: 20000, polling: 50 });
    return page.evaluate(() => window.verletBench.first);
}

// Picture pixel (x, y) as a point of the page.
async function topage(page, selector) {
    const box = await page.locator(selector).boundingBox();
    return (x, y) => [box.x + (x + 0.5) * box.width / 800, box.y + (y + 0.5) * box.height / 600];
}

// The share of one core all of the browser used over the coming seconds, while act runs.
async function cpu(act) {
    const start = cputime(servers);
    const began = performance.now();
    await act();
    return 100 * (cputime(servers) - start) / ((performance.now() - began) / 1000);
}

async function moving(page, at) {
    const start = performance.now();
    for (let k = 0; performance.now() - start < seconds * 1000; ++k) {
        const t = k * 0.02 * Math.PI;
        await page.mouse.move(...at(400 + 280 * Math.cos(t), 300 + 210 * Math.sin(t)));
        const wait = start + (k + 1) * 20 - performance.now();
        if (wait > 0) await sleep(wait);
    }
}

async function latencies(page, at, radius) {
    const took = [];
    let missed = 0;
    for (let m = 0; m < moves; ++m) {
        const k = (m * 3) % 8;
        const x = Math.round(400 + 180 * Math.cos(k * Math.PI / 4));
        const y = Math.round(300 + 180 * Math.sin(k * Math.PI / 4));
        await page.evaluate(([id, x, y, r]) => window.verletBench.watch(id, x, y, r), [m, x, y, radius]);
        await page.mouse.move(...at(x, y));
        const seen = await page.evaluate((id) => new Promise((resolve) => {
            const bench = window.verletBench;
            const done = (shown) => resolve({ shown, moved: bench.moves[0] });
            if (bench.shown[id]) done(bench.shown[id]);
            bench.waiting[id] = done;
            setTimeout(() => done(null), 1000);
        }), m);
        if (seen.shown && seen.moved) took.push(seen.shown - seen.moved);
        else ++missed;
        // A random moment of the next frame.
        await sleep(20 + Math.random() * 17);
    }
    return { took, missed };
}

async function measure(who) {
    const { url, canvas, radius } = pages[who];
    const browser = await launch();
    try {
        await browser.context.addInitScript({ content: pagescript });
        const page = browser.context.pages()[0] || await browser.context.newPage();
        await page.goto(url);
        const fresh = await firstframe(page);
        const reload = [];
        for (let i = 0; i < 2; ++i) {
            await page.reload();
            reload.push(await firstframe(page));
        }
        // The toy's page holds its first frame until the pointer comes: it comes to the centre
        // and rests there, on every page alike.
        const at = await topage(page, canvas);
        await page.mouse.move(...at(400, 300));
        await sleep(2000);
        const rest = await cpu(() => sleep(seconds * 1000));
        const move = await cpu(() => moving(page, at));
        const late = await latencies(page, at, radius);
        return { fresh, reload, rest, move, ...late };
    } finally {
        await browser.close();
    }
}

// The browser's own price for the moves: a black canvas that only listens for them.
async function floor() {
    const browser = await launch();
    try {
        const page = browser.context.pages()[0] || await browser.context.newPage();
        await page.setContent('<canvas width="800" height="600" style="background: black"></canvas>' +
            '<script>document.querySelector("canvas").addEventListener("mousemove", () => {});</script>');
        await sleep(2000);
        return await cpu(() => moving(page, (x, y) => [x, y]));
    } finally {
        await browser.close();
    }
}

const results = { ours: [], peer: [], circle: [] };
const loads = [];
const floors = [];
try {
    for (let r = 0; r < runs; ++r) {
        for (const who of ['ours', 'peer', 'circle']) {
            loads.push(loadavg()[0]);
            results[who].push(await measure(who));
        }
        floors.push(await floor());
    }
} finally {
    ours.child.kill();
    peer.child.kill();
    rmSync(peerdir, { recursive: true, force: true });
}

const range = (values, digits) => {
    const lo = Math.min(...values), hi = Math.max(...values);
    return lo.toFixed(digits) === hi.toFixed(digits) ? lo.toFixed(digits)
        : `${lo.toFixed(digits)}–${hi.toFixed(digits)}`;
};
const quantile = (values, q) => {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))];
};
function row(what, ours, peer, ratio, target) {
    console.log(`| ${what.padEnd(46)} | ${ours.padStart(11)} | ${peer.padStart(11)} | ${ratio.padStart(11)} | ${target.padEnd(16)} |`);
}
// A figure per run on each side, and the ratio of each run of ours to the peer's run after it.
// The cheapest page's figures go in ours' column of a row of their own, beside the peer's.
function pair(what, pick, digits, unit, target, who = 'ours') {
    const o = results[who].map(pick), p = results.peer.map(pick);
    const ratios = o.map((v, i) => v / p[i]);
    row(what, `${range(o, digits)}${unit}`, `${range(p, digits)}${unit}`, `${range(ratios, 2)}x`, target);
}
function pooled(what, q, target, who = 'ours') {
    const o = quantile(results[who].flatMap((r) => r.took), q);
    const p = quantile(results.peer.flatMap((r) => r.took), q);
    row(what, `${o.toFixed(1)} ms`, `${p.toFixed(1)} ms`, `${(o / p).toFixed(2)}x`, target);
}
const cheapest = '  the cheapest page (one circle)';

console.log();
console.log(`The page beside the matter-js page, ${runs} interleaved runs, load average ${range(loads, 2)} on ${cpus().length} cores`);
row('page, the pointer moving', 'ours', 'matter-js', 'ratio', 'target');
console.log(`|${'-'.repeat(48)}|${'-'.repeat(13)}|${'-'.repeat(13)}|${'-'.repeat(13)}|${'-'.repeat(18)}|`);
pair('page CPU, all of Chromium, % of one core', (r) => r.move, 1, ' %', '<= 15 %, <= 0.3x');
pair(cheapest, (r) => r.move, 1, ' %', '', 'circle');
row('  the same browser, a black canvas, moving', `${range(floors, 1)} %`, '', '', '');
pooled(`pointer -> canvas, median of ${runs * moves}`, 0.5, '<= 1x');
pooled(cheapest, 0.5, '', 'circle');
pooled('pointer -> canvas, 95th percentile', 0.95, '<= 1x');
pooled(cheapest, 0.95, '', 'circle');
pair('navigation -> first frame, fresh profile', (r) => r.fresh, 0, ' ms', '<= 1x');
pair('navigation -> first frame, reload', (r) => Math.min(...r.reload), 0, ' ms', '<= 1x');
pair(cheapest, (r) => Math.min(...r.reload), 0, ' ms', '', 'circle');
pair('page CPU 2 s after load, pointer at rest', (r) => r.rest, 1, ' %', '<= 10 %');
const missed = (who) => results[who].reduce((n, r) => n + r.missed, 0);
if (missed('ours') + missed('peer') + missed('circle'))
    console.log(`  moves whose outline never showed within 1 s: ours ${missed('ours')}, matter-js ${missed('peer')}, one circle ${missed('circle')}`);
