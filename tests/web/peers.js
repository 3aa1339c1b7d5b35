// The page beside its matter-js peer (peer/index.html), for make bench. Runs alternate, ours,
// the peer's, then the cheapest page's, VERLET_PEER_RUNS times (default 3), each in a browser of
// its own with a fresh profile and room for the picture at 1x:
// - navigation to first frame: from the start of the navigation to the first lit pixel on the
//   canvas, on the fresh profile and then on two reloads; for ours, what compiling the
//   program's WebAssembly takes, which a reload may spend beyond the peer's; and what the fresh
//   profile's first visit downloaded before that first frame;
// - CPU of all of Chromium's processes over VERLET_WEB_SECONDS (default 6), 2 s after load with
//   the pointer at rest at the centre (where the toy has no pull, so its scene moves on), then
//   while Playwright moves it round an ellipse, 50 moves a second, and once the scene has
//   settled with the pointer parked in a corner (VERLET_WEB_SETTLE seconds later, default 20);
// - pointer to picture, for 60 moves to far-apart spots, from the page's mousemove to where
//   circle 0's outline first shows at the new spot, two ways: on the canvas, at the end of the
//   drawing thread's animation frame (watch.js), and on the screen, at the swap of the
//   compositor frame that shows it (the screencast, shown.js). The cheapest page drawing one
//   animation frame late is measured the same way, as a check that a method sees that frame.
// Both pages are served by web/serve.py and looked at by the same code. Each run also measures
// the browser's own cost of the moves, on a black canvas that only listens for them, and the
// cheapest page that shows them (peer/circle.html: one circle drawn at each move), measured as
// the two pages are; the toy's CPU with the pointer moving is bounded by that page's.
// Prints the rows of the bench table: ours, the peer's, their ratio and the target.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build, cputime, launch, root, serve, site } from './browser.js';
import { launchonscreen, pageorigin, spotter, xserver } from './shown.js';
import { pagescript } from './watch.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const runs = Number(process.env.VERLET_PEER_RUNS || 3);
const seconds = Number(process.env.VERLET_WEB_SECONDS || 6);
const moves = 60;
// Seconds until a page's scene has come to rest.
const settle = Number(process.env.VERLET_WEB_SETTLE || 20);

const matter = path.join(here, 'node_modules', 'matter-js', 'build', 'matter.min.js');
// The native build's watcher of the X screen (bench/screen_spot.cpp).
const spotprogram = process.env.VERLET_SCREEN_SPOT || path.join(root, 'build', 'bench', 'screen-spot');
for (const file of [path.join(site, 'index.html'), matter, spotprogram]) {
    if (!existsSync(file)) {
        console.error(`${file} missing: run make web-bundle, make web-test-deps and make build`);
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
    // The same page drawing each move one animation frame late: what a method must see.
    late: { url: `${peer.url}circle.html?late`, canvas: 'canvas', radius: 41 },
};
// Room for every page's picture at 1x.
const viewport = { width: 1000, height: 800 };
const servers = [ours.child.pid, peer.child.pid];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function firstframe(page) {
    await page.waitForFunction(() => window.verletBench && window.verletBench.first !== null,
        null, { timeout: 20000, polling: 50 });
    return page.evaluate(() => window.verletBench.first);
}

// What the program's WebAssembly takes to compile, in ms: the least of three compiles of its
// bytes. Each compile gets a custom section of its own at the end, so that the engine
// cannot hand back the module it compiled for the page.
async function compiletime(page) {
    return page.evaluate(async () => {
        const bytes = new Uint8Array(await (await fetch('verlet-toy.wasm')).arrayBuffer());
        let least = Infinity;
        for (let i = 0; i < 3; ++i) {
            // Section 0 of 2 bytes: a name of 1 byte, 'a' + i.
            const module = new Uint8Array(bytes.length + 4);
            module.set(bytes);
            module.set([0, 2, 1, 97 + i], bytes.length);
            const start = performance.now();
            await WebAssembly.compile(module);
            least = Math.min(least, performance.now() - start);
        }
        return least;
    });
}

// The bytes the page and what it fetched took to come, of everything that had come by `first`
// (ms after the navigation began): headers and bodies as they came over the wire.
function downloaded(page, first) {
    return page.evaluate((first) => {
        let total = performance.getEntriesByType('navigation')[0].transferSize;
        for (const r of performance.getEntriesByType('resource'))
            if (r.responseEnd <= first) total += r.transferSize;
        return total;
    }, first);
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

// Pointer to picture for each of the moves: to the end of the animation frame that put circle
// 0's outline at the new spot on the canvas (the checker in watch.js), and, given a spotter and
// where the page is on its screen, to the moment the X server first held it (shown.js).
async function latencies(page, at, radius, spot = null, origin = [0, 0]) {
    const took = [], shown = [];
    let missed = 0, unseen = 0;
    for (let m = 0; m < moves; ++m) {
        const k = (m * 3) % 8;
        const x = Math.round(400 + 180 * Math.cos(k * Math.PI / 4));
        const y = Math.round(300 + 180 * Math.sin(k * Math.PI / 4));
        await page.evaluate(([id, x, y, r]) => window.verletBench.watch(id, x, y, r), [m, x, y, radius]);
        const move = () => page.mouse.move(...at(x, y));
        const [px, py] = at(x, y);
        const onscreen = spot ? await spot.watch(origin[0] + px, origin[1] + py, radius, move)
            : await move();
        const seen = await page.evaluate((id) => new Promise((resolve) => {
            const bench = window.verletBench;
            const done = (shown) => resolve({ shown, moved: bench.moves[0] });
            if (bench.shown[id]) done(bench.shown[id]);
            bench.waiting[id] = done;
            setTimeout(() => done(null), 1000);
        }), m);
        if (seen.shown && seen.moved) took.push(seen.shown - seen.moved);
        else ++missed;
        if (spot && onscreen && seen.moved) shown.push(onscreen - seen.moved);
        else if (spot) ++unseen;
        // A random moment of the next frame.
        await sleep(20 + Math.random() * 17);
    }
    return { took, missed, shown, unseen };
}

// The moves again in a real window on the private X server, each timed both ways.
async function onscreen(who) {
    const { url, canvas, radius } = pages[who];
    const browser = await launchonscreen(screen.display, 1100, 950);
    const spot = spotter(spotprogram, screen.display);
    try {
        await browser.context.addInitScript({ content: pagescript });
        const page = browser.context.pages()[0] || await browser.context.newPage();
        await page.goto(url);
        await firstframe(page);
        const box = await page.locator(canvas).boundingBox();
        if (box.width !== 800) throw new Error(`${who}: the picture is ${box.width} wide on the screen, not 800`);
        const at = await topage(page, canvas);
        await page.mouse.move(...at(400, 300));
        await sleep(2000);
        // Circle 0 rests on the pointer at the centre: the spotter must find it there, and only
        // there. (matter-js's circle 0 hangs a few pixels off its pointer, its windows are
        // placed as the others' are.)
        const origin = await pageorigin(page);
        const [cx, cy] = at(400, 300);
        if (who !== 'peer' && !await spot.look(origin[0] + cx, origin[1] + cy, radius) ||
            who !== 'peer' && await spot.look(origin[0] + cx + 3, origin[1] + cy, radius))
            throw new Error(`${who}: circle 0 is not where the screen should show it`);
        return await latencies(page, at, radius, spot, origin);
    } finally {
        spot.stop();
        await browser.close();
    }
}

async function measure(who) {
    const { url, canvas, radius } = pages[who];
    const browser = await launch({ viewport });
    try {
        await browser.context.addInitScript({ content: pagescript });
        const page = browser.context.pages()[0] || await browser.context.newPage();
        await page.goto(url);
        const fresh = await firstframe(page);
        const bytes = await downloaded(page, fresh);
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
        // Settled: the pointer parked long in the bottom left corner, so the toy's pull points
        // there and its circles pile into the corner and come to rest, as matter-js's do under
        // its gravity. (At the centre the toy has no pull, and parked straight below it the
        // circles still creep along the floor for minutes.) Whether the picture stood still
        // while measured is checked, not assumed.
        await page.mouse.move(...at(0, 599));
        await sleep(settle * 1000);
        const picture = () => page.locator(canvas).screenshot();
        const before = await picture();
        const settled = await cpu(() => sleep(seconds * 1000));
        const still = before.equals(await picture());
        const compile = who === 'ours' ? await compiletime(page) : 0;
        return { fresh, bytes, reload, rest, move, settled, still, compile, ...late };
    } finally {
        await browser.close();
    }
}

// The browser's own price for the moves: a black canvas that only listens for them.
async function floor() {
    const browser = await launch({ viewport });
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

const results = Object.fromEntries(Object.keys(pages).map((who) => [who, []]));
const loads = [];
const floors = [];
// The real windows' screen: room for a window whose page holds every picture at 1x.
const screen = await xserver(1280, 1024);
try {
    for (let r = 0; r < runs; ++r) {
        for (const who of ['ours', 'peer', 'circle']) {
            loads.push(loadavg()[0]);
            const result = await measure(who);
            result.screen = await onscreen(who);
            results[who].push(result);
        }
        floors.push(await floor());
        results.late.push({ screen: await onscreen('late') });
    }
} finally {
    ours.child.kill();
    peer.child.kill();
    screen.stop();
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
// Pooled moves of every run: a percentile of ours beside the peer's, with their ratio and
// difference; lower rows put another page's in ours' column.
function pooled(what, pick, q, target, who = 'ours') {
    const o = quantile(results[who].flatMap(pick), q);
    const p = quantile(results.peer.flatMap(pick), q);
    // The checker in watch.js sees only canvases drawn in an animation frame.
    if (o === undefined || p === undefined) return row(what, 'unseen', '', '', target);
    const sign = o >= p ? '+' : '-';
    row(what, `${o.toFixed(1)} ms`, `${p.toFixed(1)} ms`,
        `${(o / p).toFixed(2)}x ${sign}${Math.abs(o - p).toFixed(0)}`, target);
}
const cheapest = '  the cheapest page (one circle)';
const late = '  the same, drawn one frame late';

console.log();
console.log(`The page beside the matter-js page, ${runs} interleaved runs, load average ${range(loads, 2)} on ${cpus().length} cores`);
row('page, the pointer moving', 'ours', 'matter-js', 'ratio', 'target');
console.log(`|${'-'.repeat(48)}|${'-'.repeat(13)}|${'-'.repeat(13)}|${'-'.repeat(13)}|${'-'.repeat(18)}|`);
pair('page CPU, all of Chromium, % of one core', (r) => r.move, 1, ' %', '');
pair(cheapest, (r) => r.move, 1, ' %', '', 'circle');
// Run by run, and all runs together: the cheapest page's own figure moves by a quarter between
// runs, so the sums say more than any one pair.
const sum = (who) => results[who].reduce((n, r) => n + r.move, 0);
{
    const ratios = results.ours.map((r, i) => r.move / results.circle[i].move);
    row('  ours over the cheapest page', '', '', `${range(ratios, 2)}x`, '<= 1.10x');
    row('    all runs together', '', '', `${(sum('ours') / sum('circle')).toFixed(2)}x`, '<= 1.10x');
}
row('  the same browser, a black canvas, moving', `${range(floors, 1)} %`, '', '', '');
const moved = runs * moves;
// Three ways to the same moves: the screen of a real window (what the eye sees), the canvas in
// that window, and the canvas of the headless browser the other figures come from.
const ways = [
    ['pointer -> screen', (r) => r.screen.shown, ['<= matter-js', '<= matter-js +10']],
    ['pointer -> canvas, the same moves', (r) => r.screen.took, ['', '']],
    ['pointer -> canvas, headless', (r) => r.took ?? [], ['', '']],
];
for (const [what, pick, targets] of ways) {
    for (const [q, name, target] of [[0.5, `median of ${moved}`, targets[0]], [0.95, '95th percentile', targets[1]]]) {
        pooled(`${what}, ${name}`, pick, q, target);
        pooled(cheapest, pick, q, '', 'circle');
        pooled(late, pick, q, '', 'late');
    }
}
pair('navigation -> first frame, fresh profile', (r) => r.fresh, 0, ' ms', '<= 1x');
pair('navigation -> first frame, reload', (r) => Math.min(...r.reload), 0, ' ms', '<= 1x');
pair(cheapest, (r) => Math.min(...r.reload), 0, ' ms', '', 'circle');
row('  compiling the program\'s WebAssembly', `${range(results.ours.map((r) => r.compile), 0)} ms`, '', '', '');
pair('first visit, KB downloaded before the first frame', (r) => r.bytes / 1000, 0, ' KB', '<= 150 KB');
pair('page CPU 2 s after load, pointer at rest', (r) => r.rest, 1, ' %', '');
pair('page CPU, settled, pointer at rest', (r) => r.settled, 1, ' %', '<= 1.5 %');
const unsettled = Object.keys(results).filter((who) => results[who].some((r) => r.still === false));
if (unsettled.length)
    console.log(`  runs whose picture still moved while measured settled: ${unsettled.map((who) => `${who} ${results[who].filter((r) => r.still === false).length}`).join(', ')}`);
const count = (who, field) => results[who].reduce((n, r) => n + (r[field] ?? 0) + (r.screen[field] ?? 0), 0);
for (const [field, how] of [['missed', 'on the canvas'], ['unseen', 'on the screen']]) {
    if (Object.keys(results).some((who) => count(who, field)))
        console.log(`  moves whose outline never showed ${how} within 1 s: ${Object.keys(results).map((who) => `${who} ${count(who, field)}`).join(', ')}`);
}
