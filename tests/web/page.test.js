// The browser page end to end in headless Chromium: the page is served by web/serve.py from the
// web build, with headers that isolate it from other origins, and by a plain static server from
// the folder make web-dist writes, with none, on its own and inside another origin's page; it
// runs the same everywhere. What it shows is checked pixel by pixel against the same scene run under Node by
// the probe (the page's C library has its own rand, so the desktop scene would not do).
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { build, dist, distzip, launch, listen, pngpixels as decodepng, root, serve, servestatic, site } from './browser.js';

const probejs = path.join(build, 'tests', 'web', 'verlet-web-probe.js');
// Set to a folder to keep screenshots of the page there.
const shots = process.env.VERLET_WEB_SHOTS;
// The desktop build's recorder and GIF checker, for the saved sessions.
const recorder = process.env.VERLET_RECORDER;
const gifcheck = process.env.VERLET_GIFCHECK;

// Generous: the machine may be busy with other tests.
const patience = 30000;

let server;
let base;
let browser;
let context;
let page;
const complaints = [];
// The web-dist folder on a plain static server, and another origin's page that embeds it.
let plainserver;
let plainbase;
let embedserver;
let embedbase;
let embedfolder;
// A page of its own that decodes screenshots.
let decoder;

function probe(...args) {
    return JSON.parse(execFileSync(process.execPath, [probejs, ...args], {
        encoding: 'utf8',
        maxBuffer: 64 << 20,
    }));
}

// The canvas as it stands, with the page's count of frames. The page puts frames at its animation
// frames and the browser shows them a moment later, so the count may run a few frames ahead of the picture,
// or one behind it when the count was taken just before the frames were put.
function grab(p = page) {
    return p.evaluate(() => {
        const canvas = document.getElementById('canvas');
        // Read through a copy, so the page's own canvas is never read back.
        const copy = document.createElement('canvas');
        [copy.width, copy.height] = [canvas.width, canvas.height];
        const context = copy.getContext('2d', { willReadFrequently: true });
        context.drawImage(canvas, 0, 0);
        const data = context.getImageData(0, 0, copy.width, copy.height).data;
        const white = [];
        let other = 0;
        for (let i = 0; i < data.length; i += 4) {
            const rgba = (data[i] << 24 | data[i + 1] << 16 | data[i + 2] << 8 | data[i + 3]) >>> 0;
            if (rgba === 0xffffffff) white.push(i / 4);
            else if (rgba !== 0x000000ff) ++other;
        }
        return { frame: window.verletFrames, width: canvas.width, height: canvas.height, white, other };
    });
}

// How many frames the picture may trail the count.
const lag = 6;

function sameset(a, b) {
    return a.length === b.length && a.every((v, i) => v === b[i]);
}

async function framesbeyond(n, p = page) {
    await p.waitForFunction((n) => window.verletFrames > n, n, { timeout: patience, polling: 20 });
}

// Polls frames until one shows every pixel of `expected` white; returns how many frames it took.
async function waitforpixels(expected, what, p = page) {
    const deadline = Date.now() + patience;
    let last;
    for (let tries = 1; Date.now() < deadline; ++tries) {
        last = await grab(p);
        const white = new Set(last.white);
        const missing = expected.filter((i) => !white.has(i));
        if (missing.length === 0) return tries;
        last.missing = missing;
        await framesbeyond(last.frame, p);
    }
    const sample = last.missing.slice(0, 5).map((i) => `(${i % 800},${Math.floor(i / 800)})`);
    assert.fail(`${what}: ${last.missing.length} of ${expected.length} pixels never white, e.g. ${sample}`);
}

async function screenshot(name, p = page) {
    if (shots) await p.screenshot({ path: path.join(shots, name) });
}

// The count of frames the page (or frame) p has shown, and when.
function count(p) {
    return p.evaluate(() => ({ frames: window.verletFrames, at: performance.now() }));
}

// The frame rate over three seconds. A busy machine can stall the page for a while, so the rate
// is taken over a few three-second windows and the best one counts; a page that cannot keep up
// fails them all.
async function framerate(p, what) {
    const rates = [];
    for (let tries = 0; tries < 5 && !(Math.max(...rates) >= 90); ++tries) {
        const start = await count(p);
        await new Promise((r) => setTimeout(r, 3000));
        const end = await count(p);
        rates.push((end.frames - start.frames) / ((end.at - start.at) / 1000));
    }
    const shown = rates.map((r) => r.toFixed(1)).join(', ');
    console.log(`${what}: frames per second over three-second windows: ${shown}`);
    assert.ok(Math.max(...rates) >= 90, `${what}: frames per second: ${shown}`);
}

// Where the pointer first comes over a page whose whole frames a test compares with the probe's,
// as the picture pixel the page reads there (begin sets it): the frames start there, since the
// page holds its first frame until the pointer comes, and it stays. A mouse lands on whole CSS
// pixels, so on a canvas drawn at another size than its own it comes near the centre.
let start = [400, 300];

// The probe's frames from..to with the pointer on the start place from the first frame, each as
// its white pixels; kept, since the probe takes a while for late frames.
const probed = new Map();
function probeframes(from, to) {
    const key = (n) => `${start}:${n}`;
    const missing = [];
    for (let n = from; n <= to; ++n) if (!probed.has(key(n))) missing.push(n);
    if (missing.length > 0) {
        const first = Math.min(...missing), last = Math.max(...missing);
        probe('frames', String(first), String(last), String(start[0]), String(start[1]))
            .forEach((f, i) => probed.set(key(first + i), f));
    }
    const frames = [];
    for (let n = from; n <= to; ++n) frames.push(probed.get(key(n)));
    return frames;
}

// The whole frame of the probe's that a look taken between the counts before and after shows
// (check tells), or -1. It is looked for near the counts first; a machine busy enough to hold the
// picture back further than usual shows an earlier frame, which is still a whole one.
function wholeframe(seen, before, after, check) {
    const from = Math.max(before - lag, 0);
    const near = probeframes(from, after + 1).findIndex((expected) => check(seen, expected));
    if (near >= 0) return from + near;
    // Latest first and a few hundred frames at a time, so that no one probe's answer grows with
    // the length of the session.
    for (let to = from - 1; to >= 0; to -= 200) {
        const first = Math.max(to - 199, 0);
        const found = probeframes(first, to).findLastIndex((expected) => check(seen, expected));
        if (found >= 0) {
            console.log(`a look between counts ${before} and ${after} showed frame ${first + found}`);
            return first + found;
        }
    }
    return -1;
}

// Whether some whole frame the probe draws, from `lag` before the count taken before a look at
// the picture to one after the count taken after it, passes check. A loaded machine may show
// the picture a few frames late, so a look that matches none is taken again, a few times.
async function seenframe(p, look, check, what) {
    let detail = '';
    for (let tries = 0; tries < 5; ++tries) {
        const before = (await count(p)).frames;
        const seen = await look();
        const after = (await count(p)).frames;
        const frame = wholeframe(seen, before, after, check);
        if (frame >= 0) return { seen, frame };
        detail = `counts ${before} to ${after}, none of the probe's frames 0 to ${after + 1}`;
        await framesbeyond(after, p);
    }
    assert.fail(`${what}: ${detail}`);
}

// Where the canvas of p (a page, or a frame in one) lies in the top page's viewport.
async function canvasbox(p) {
    return p.locator('#canvas').boundingBox();
}

// The middle of picture pixel (x, y) of a canvas whose box is `box`, in the top page's CSS
// pixels: the picture fills the room, so a picture pixel is seldom one CSS pixel.
function onpicture(box, x, y) {
    return [box.x + (x + 0.5) * box.width / 800, box.y + (y + 0.5) * box.height / 600];
}

// Moves the mouse of top (the page that holds p) onto the middle of picture pixel (x, y) of p's
// canvas, in one move.
async function pointat(p, x, y, top = p) {
    const box = await canvasbox(p);
    await top.mouse.move(box.x + (x + 0.5) * box.width / 800, box.y + (y + 0.5) * box.height / 600);
}

// Once p's program listens for the pointer: it does from the moment it has a canvas, which is
// when the page can count its frames.
async function listening(p) {
    await p.waitForFunction(() => window.verletFrames !== undefined, null, { timeout: patience, polling: 20 });
}

// Moves the mouse of top onto the whole CSS pixel nearest to picture pixel (x, y) of p's canvas
// (a mouse lands on whole pixels); returns the picture pixel the page reads there.
async function pointnear(p, x, y, top = p) {
    const box = await canvasbox(p);
    const cx = Math.round(box.x + (x + 0.5) * box.width / 800), cy = Math.round(box.y + (y + 0.5) * box.height / 600);
    // The canvas's own box, as the page reads the pointer with it; a frame's lies off the top
    // page's by whole pixels.
    const read = await p.evaluate(([cx, cy, bx, by]) => {
        const b = document.getElementById('canvas').getBoundingClientRect();
        const x = cx - Math.round(bx - b.left), y = cy - Math.round(by - b.top);
        return [Math.floor((x - b.left) * 800 / b.width), Math.floor((y - b.top) * 600 / b.height)];
    }, [cx, cy, box.x, box.y]);
    await top.mouse.move(cx, cy);
    return read;
}

// The pointer's first coming over p's canvas, near its centre, and the frames it starts; the
// picture pixel the page reads there is the start place.
async function begin(p = page, top = p) {
    await listening(p);
    start = await pointnear(p, 400, 300, top);
    await framesbeyond(0, p);
}

// A PNG's pixels (browser.js), decoded by this test's decoder page.
const pngpixels = (png, kind, crop = null) => decodepng(decoder, png, kind, crop);

// Bright pixels of a screenshot of the top page, within box, as [x, y] in the box's pixels.
async function screenbright(top, box) {
    const { width, height, found } = await pngpixels(await top.screenshot({ clip: box }), 'bright');
    return { width, height, bright: found };
}

// Whether a screenshot of the canvas (scaled to any size) shows the probe's frame: every bright
// pixel on screen lies on or next to a white pixel of the frame, and the screen shows at least a
// third of as many as a frame scaled that much keeps (scaling a one-pixel outline down without
// smoothing drops some of its rows and columns).
function showsframe(shot, expected) {
    const sx = 800 / shot.width, sy = 600 / shot.height;
    const white = new Set(expected);
    const near = (x, y) => {
        for (let dy = -1; dy <= 1; ++dy)
            for (let dx = -1; dx <= 1; ++dx) if (white.has((y + dy) * 800 + x + dx)) return true;
        return false;
    };
    const stray = shot.bright.filter(([x, y]) =>
        !near(Math.floor((x + 0.5) * sx), Math.floor((y + 0.5) * sy)));
    return stray.length === 0 && shot.bright.length > 0 &&
        shot.bright.length * 3 >= expected.length / Math.max(sx, 1);
}

// The screenshot check of p, a page or a frame in top: the canvas on screen shows the toy.
async function screenshows(top, p, what) {
    const box = await canvasbox(p);
    await seenframe(p, () => screenbright(top, box), showsframe, `${what}: the screenshot`);
}

// The files a host needs, and nothing else: the page, the embed and its example host, their
// modules, the program, the GIF maker and the icons.
const sitefiles = ['index.html', 'early.js', 'page.js', 'start.js', 'fit.js', 'invite.js', 'save.js',
    'controls.js', 'watch.js', 'timeline.js', 'program.js', 'share.js', 'verlet-toy.js', 'verlet-toy.wasm', 'verlet-toy-gif.js',
    'verlet-toy-gif.wasm', 'embed.html', 'embed.js', 'embedapi.js', 'fetchsession.js', 'embedcode.js',
    'host-example.html', 'starting.js', 'announce.js'];

// The toy's icons in packaging/, which the page's build copies: an SVG, and the largest PNG.
function packagedicons() {
    const found = [];
    const walk = (folder) => {
        for (const entry of readdirSync(folder, { withFileTypes: true })) {
            const full = path.join(folder, entry.name);
            if (entry.isDirectory()) walk(full);
            else if (/\.(svg|png)$/.test(entry.name)) found.push(full);
        }
    };
    walk(path.join(root, 'packaging'));
    return found.sort();
}

before(async () => {
    for (const file of sitefiles)
        assert.ok(existsSync(path.join(site, file)), `${file} missing in ${site}: run make web-bundle`);
    assert.ok(existsSync(dist), `${dist} missing: run make web-dist`);
    ({ child: server, url: base } = await serve());
    ({ child: plainserver, url: plainbase } = await servestatic(dist));
    // Another port is another origin; its page embeds the toy as any site would.
    embedfolder = mkdtempSync(path.join(tmpdir(), 'verlet-embed-'));
    writeFileSync(path.join(embedfolder, 'index.html'), `<!DOCTYPE html><title>Someone's site</title><link rel="icon" href="data:,">
        <h1>A page about physics</h1>
        <iframe src="${plainbase}" width="820" height="720" style="border: 0"></iframe>`);
    ({ child: embedserver, url: embedbase } = await servestatic(embedfolder));
    browser = await launch({ hasTouch: true, viewport: { width: 1280, height: 800 } });
    context = browser.context;
    page = context.pages()[0] || await context.newPage();
    page.on('console', (m) => {
        if (m.type() === 'error' || m.type() === 'warning') complaints.push(`${m.type()}: ${m.text()}`);
    });
    page.on('pageerror', (e) => complaints.push(`page error: ${e.message}`));
    page.on('requestfailed', (r) => complaints.push(`request failed: ${r.url()}`));
    decoder = await context.newPage();
});

after(async () => {
    await browser?.close();
    for (const child of [server, plainserver, embedserver]) child?.kill();
    if (embedfolder) rmSync(embedfolder, { recursive: true, force: true });
});

test('the page loads with its title, an 800x600 canvas and no console complaint', async () => {
    await page.goto(base);
    await begin();
    assert.equal(await page.title(), 'verlet-toy');
    const box = await page.locator('#canvas').boundingBox();
    assert.ok(box.width >= 800 && Math.abs(box.width * 3 - box.height * 4) <= 4,
        `canvas size in CSS pixels: ${box.width}x${box.height}`);
    const shown = await grab();
    assert.deepEqual([shown.width, shown.height], [800, 600], 'canvas backing store');
    assert.deepEqual(complaints, []);
});

// Before the pointer first comes, the page shows the scene as placed, with an invitation, and no
// frame runs: the picture does not pile into the corner of a pointer at 0, 0.
test('before the pointer comes the page shows the scene and an invitation, and no frame runs', async () => {
    const p = await context.newPage();
    const said = listen(p);
    await p.goto(base);
    const held = probe('held');
    const deadline = Date.now() + patience;
    let shown;
    do shown = await grab(p);
    while (!(shown.other === 0 && sameset(shown.white, held)) && Date.now() < deadline);
    assert.ok(sameset(shown.white, held), 'the canvas never showed the scene as placed');
    assert.equal(await p.locator('#invite').isVisible(), true, 'no invitation');
    assert.match(await p.locator('#invite').textContent(), /Move the pointer or a finger over the picture/);
    // A second and a half: no frame.
    const counts = [];
    for (let i = 0; i < 15; ++i) {
        counts.push(await p.evaluate(() => window.verletFrames));
        await p.waitForTimeout(100);
    }
    assert.ok(counts.every((c) => c === 0), `frame counts before the pointer came: ${counts}`);
    assert.ok(sameset((await grab(p)).white, held), 'the scene changed before the pointer came');
    // On screen, the circles lie across the picture, not in a corner.
    const box = await canvasbox(p);
    const { width, bright } = await screenbright(p, box);
    await screenshot('before-pointer.png', p);
    const xs = bright.map(([x]) => x);
    assert.ok(Math.max(...xs) - Math.min(...xs) > width * 0.6,
        `the bright pixels span ${Math.min(...xs)} to ${Math.max(...xs)} of ${width}`);
    await begin(p);
    assert.equal(await p.locator('#invite').isVisible(), false, 'the invitation stayed');
    await seenframe(p, () => grab(p), (seen, expected) => seen.other === 0 && sameset(seen.white, expected),
        'the first frames after the pointer came');
    assert.deepEqual(said, []);
    await p.close();
});

// The controls and the watching come a screen frame after the first frame. Held back longer
// here (their script waits), the program's word said before them and a file dropped meanwhile
// must still reach them.
for (const [name, reduced, dropped, shows] of [
    ['a first frame held for less motion', 'reduce', false,
        async (p) => {
            await p.waitForFunction(() => document.getElementById('pause').textContent === 'Play', null,
                { timeout: patience });
            await p.waitForFunction(() => /^Paused on the first frame/.test(
                document.getElementById('announce').textContent), null, { timeout: patience });
        }],
    ['a session file dropped', 'no-preference', true,
        (p) => p.waitForFunction(() => /^The end of early\.txt/.test(document.getElementById('state').textContent),
            null, { timeout: 60000, polling: 50 })],
]) {
    test(`the controls, coming after the first frame, still hear ${name} before them`, async () => {
        const p = await context.newPage();
        const said = listen(p);
        try {
            await p.emulateMedia({ reducedMotion: reduced });
            let come;
            const coming = new Promise((f) => (come = f));
            await p.route(/\/controls\.js$/, async (route) => {
                await coming;
                await route.continue();
            });
            await p.goto(base);
            await p.waitForFunction(() => window.verletFrames === 0, null, { timeout: patience });
            await p.waitForTimeout(300);
            assert.equal(await p.locator('#controls').evaluate((c) => c.classList.contains('waiting')), true,
                `${name}: the controls came before their script`);
            if (dropped) {
                await p.evaluate((t) => {
                    const data = new DataTransfer();
                    data.items.add(new File([t], 'early.txt', { type: 'text/plain' }));
                    document.querySelector('main').dispatchEvent(
                        new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
                }, 'SCENE glibc\n0 100 100\n40 700 500\n150 60 560\n300 400 300\n');
            }
            come();
            await shows(p);
            assert.deepEqual(said, [], name);
        } finally {
            await p.close();
        }
    });
}

test('once the pointer has come, every frame shows exactly the probe\'s picture, and it moves on', async () => {
    const first = await grab();
    await framesbeyond(first.frame + 20);
    const second = await grab();
    await screenshot('unmoved.png');
    for (const shown of [first, second]) {
        assert.equal(shown.other, 0, `frame ${shown.frame}: pixels neither opaque black nor white`);
        // Twenty outlines, the rod and the line from (0, 0) to the centre, pixel for pixel, of
        // one whole frame no later than the count allows.
        const frame = wholeframe(shown.white, shown.frame, shown.frame, sameset);
        assert.ok(frame >= 0, `the picture at count ${shown.frame} is none of the probe's frames ` +
            `0 to ${shown.frame + 1}`);
    }
    assert.notDeepEqual(first.white, second.white, 'the animation stood still');
});

test('circle 0 and the centre line follow the mouse over the canvas', async () => {
    const box = await page.locator('#canvas').boundingBox();
    await page.mouse.move(...onpicture(box, 250, 420));
    // Circle 0's outline of the scene's radius centred on (250, 420), the line to (400, 300).
    const radius = probe('radius0');
    assert.ok(radius > 2, `circle 0's radius ${radius} is too small to recognise`);
    await waitforpixels(probe('steer', '250', '420'), 'circle 0 at (250, 420)');
    await screenshot('mouse.png');
    // Outside the canvas the pointer keeps its last place.
    await page.mouse.move(box.x + box.width + 60, box.y + 420);
    await waitforpixels(probe('steer', '250', '420'), 'circle 0 after the mouse left the canvas');
});

// Chromium holds mousemove back until its next animation frame; its raw pointer moves come as
// the hand moves, and they alone steer.
test('a raw pointer move alone steers, without waiting for mousemove', async () => {
    const box = await page.locator('#canvas').boundingBox();
    await page.evaluate(([x, y]) => document.getElementById('canvas').dispatchEvent(
        new PointerEvent('pointerrawupdate', { clientX: x, clientY: y, bubbles: true })),
    onpicture(box, 330, 180));
    await waitforpixels(probe('steer', '330', '180'), 'circle 0 at (330, 180) after a raw move');
});

test('a finger dragged over the canvas steers without scrolling the page', async () => {
    const box = await page.locator('#canvas').boundingBox();
    await page.evaluate(() => {
        window.touchdefaults = [];
        document.addEventListener('touchmove', (e) => window.touchdefaults.push(e.defaultPrevented));
    });
    const cdp = await context.newCDPSession(page);
    const at = (x, y) => { const [cx, cy] = onpicture(box, x, y); return [{ x: cx, y: cy }]; };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(500, 200) });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(600, 150) });
    await waitforpixels(probe('steer', '600', '150'), 'circle 0 at (600, 150) after a touch move');
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const prevented = await page.evaluate(() => window.touchdefaults);
    assert.ok(prevented.length > 0 && prevented.every((p) => p), `touchmove defaults: ${prevented}`);
});

test('on a narrow screen the canvas shrinks and the pointer still lands on picture pixels', async () => {
    const narrow = await context.newPage();
    await narrow.setViewportSize({ width: 400, height: 700 });
    await narrow.goto(base);
    await listening(narrow);
    await narrow.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const box = await narrow.locator('#canvas').boundingBox();
    // The room is what the heading and the controls below leave; the picture takes its
    // limiting side, 4:3, smaller than its own 800x600.
    const room = await narrow.locator('main').boundingBox();
    const where = `canvas ${box.width}x${box.height} in a ${room.width}x${room.height} room`;
    assert.ok(box.width < 800 && Math.abs(box.width * 3 - box.height * 4) <= 4, `${where}: not shrunk to 4:3`);
    assert.ok(box.x >= room.x && box.y >= room.y && box.x + box.width <= room.x + room.width &&
        box.y + box.height <= room.y + room.height, `${where}: not inside the room`);
    assert.ok(room.width - box.width < 1 || room.height - box.height < 1, `${where}: not as large as the room`);
    // The frames start as the pointer first comes.
    const [x, y] = await pointnear(narrow, 250, 420);
    await narrow.waitForFunction(() => window.verletFrames > 0, null, { timeout: patience, polling: 20 });
    const expected = probe('steer', String(x), String(y));
    const deadline = Date.now() + patience;
    let missing;
    do {
        const white = new Set((await grab(narrow)).white);
        missing = expected.filter((i) => !white.has(i)).length;
    } while (missing > 0 && Date.now() < deadline);
    assert.equal(missing, 0, `pixels of circle 0 at (${x}, ${y}) not white at ${box.width}x${box.height}`);
    await narrow.close();
});

test('the page runs at 90 frames a second or more, and its screenshot shows the toy', async () => {
    // A page of its own, whose pointer came to the start place and stayed, as the probe's frames.
    const served = await context.newPage();
    const said = listen(served);
    await served.goto(base);
    await begin(served);
    await framerate(served, 'served by serve.py');
    await screenshows(served, served, 'served by serve.py');
    assert.deepEqual(said, []);
    assert.deepEqual(complaints, []);
    await served.close();
});

// Whether p (a page or a frame) is isolated from other origins, the WebAssembly it fetched,
// its workers' scripts, and the line under its picture.
function howitruns(p) {
    return p.evaluate(() => ({
        isolated: window.crossOriginIsolated,
        wasm: performance.getEntriesByType('resource').map((r) => r.name.split('/').pop())
            .filter((n) => n.endsWith('.wasm')),
        foot: document.querySelector('footer').textContent.replace(/\s+/g, ' ').trim(),
    }));
}

test('make web-dist writes one folder and one zip, holding exactly what a host needs', () => {
    const icons = readdirSync(site).filter((f) => /^icon\./.test(f));
    const expected = [...sitefiles, ...icons].sort();
    assert.deepEqual(readdirSync(dist).sort(), expected, `files in ${dist}`);
    for (const file of expected)
        assert.ok(readFileSync(path.join(dist, file)).equals(readFileSync(path.join(site, file))),
            `${file} in ${dist} differs from the build's`);
    const listed = JSON.parse(execFileSync('python3', ['-c',
        'import json, sys, zipfile; print(json.dumps(zipfile.ZipFile(sys.argv[1]).namelist()))',
        distzip], { encoding: 'utf8' }));
    assert.deepEqual(listed.sort(), expected.map((f) => `verlet-toy-web/${f}`), `files in ${distzip}`);
});

// Served with headers that isolate it or with none, the page loads its one program and says
// nothing of how it runs.
for (const [how, where, isolated] of [['served isolated', () => base, true], ['from a plain server', () => plainbase, false]]) {
    test(`${how}, the page loads one program and says nothing of threads or headers`, async () => {
        const p = await context.newPage();
        const said = listen(p);
        await p.goto(where());
        await begin(p);
        await framesbeyond(20, p);
        const how = await howitruns(p);
        assert.equal(how.isolated, isolated);
        assert.deepEqual(how.wasm, ['verlet-toy.wasm']);
        assert.doesNotMatch(how.foot, /thread|header|isolat|worker/i);
        assert.deepEqual(said, []);
        await p.close();
    });
}

// The white pixels of a PNG file, as indices.
async function pngwhite(file) {
    return (await pngpixels(readFileSync(file), 'white')).found;
}

// The frames the recorder draws from the pointer file `session`, as their white pixels: the
// picture after `frames` frames, for each count from..to.
async function recorded(scratch, session, from, to) {
    const pictures = new Map();
    for (let frames = Math.max(from, 1); frames <= to; ++frames) {
        const png = path.join(scratch, `f${frames}.png`);
        const run = spawnSync(recorder, ['--pointer', session, '--frames', String(frames), '--png', png],
            { encoding: 'utf8' });
        assert.equal(run.status, 0, `the recorder, ${frames} frames: ${run.stderr}`);
        pictures.set(frames, await pngwhite(png));
    }
    return pictures;
}

// Looks at the canvas taken while the pointer moves must each be a frame the recorder draws from
// the session the page saves: each frame reads the pointer as the page last saw it, and the
// session holds those reads.
test('while the pointer moves, every look at the canvas is a frame the recorder draws from the saved session', async () => {
    assert.ok(recorder, 'VERLET_RECORDER names the desktop build\'s recorder');
    const scratch = mkdtempSync(path.join(tmpdir(), 'verlet-moving-'));
    const p = await context.newPage();
    const said = listen(p);
    try {
        await p.goto(plainbase);
        await listening(p);
        const box = await canvasbox(p);
        const looks = [];
        for (const [x, y] of [[120, 80], [700, 500], [250, 420], [600, 150], [90, 560]]) {
            await p.mouse.move(box.x + x, box.y + y, { steps: 4 });
            await framesbeyond(0, p);
            looks.push(await grab(p));
            await p.waitForTimeout(150);
        }
        const downloads = [];
        p.on('download', (d) => downloads.push(d));
        await p.locator('#save').click();
        const deadline = Date.now() + patience;
        while (downloads.length < 2 && Date.now() < deadline) await p.waitForTimeout(50);
        const file = downloads.find((d) => d.suggestedFilename() === 'verlet-toy-session.txt');
        assert.ok(file, 'the session was saved');
        const session = path.join(scratch, 'session.txt');
        await file.saveAs(session);
        const lines = readFileSync(session, 'utf8').trim().split('\n');
        assert.equal(lines[0], 'SCENE musl');
        assert.ok(lines.length > 5, `the moves left ${lines.length - 1} lines`);
        for (const look of looks) {
            const pictures = await recorded(scratch, session, look.frame - lag, look.frame + 1);
            const matching = [...pictures].filter(([, white]) => sameset(look.white, white)).map(([n]) => n);
            assert.ok(look.other === 0 && matching.length > 0, `the look at count ${look.frame} is none of the ` +
                `recorder's pictures after ${look.frame - lag} to ${look.frame + 1} frames`);
        }
        assert.deepEqual(said, []);
    } finally {
        await p.close();
        rmSync(scratch, { recursive: true, force: true });
    }
});

test('on a plain static server, with no headers, the web-dist page shows the same frames', async () => {
    const plain = await context.newPage();
    const said = listen(plain);
    const headers = [];
    plain.on('response', (r) => headers.push(r.headers()));
    await plain.goto(plainbase);
    await begin(plain);
    const how = await howitruns(plain);
    assert.equal(how.isolated, false);
    assert.ok(headers.length > 0 && headers.every((h) => !h['cross-origin-opener-policy'] &&
        !h['cross-origin-embedder-policy']), 'the plain server sent isolation headers');
    // The same whole frames as the probe's, pixel for pixel.
    for (let look = 0; look < 2; ++look) {
        const { seen } = await seenframe(plain, () => grab(plain), (shown, expected) =>
            shown.other === 0 && sameset(shown.white, expected), 'the page from a plain server');
        await framesbeyond(seen.frame + 20, plain);
    }
    await framerate(plain, 'web-dist on http.server');
    await screenshows(plain, plain, 'web-dist on http.server');
    await screenshot('plain.png', plain);
    const box = await canvasbox(plain);
    await plain.mouse.move(...onpicture(box, 250, 420));
    await waitforpixels(probe('steer', '250', '420'), 'plain: circle 0 at (250, 420)', plain);
    assert.deepEqual(said, []);
    await plain.close();
});

test('embedded in an iframe of another origin, with no headers, the page shows the same frames and follows the mouse', async () => {
    const host = await context.newPage();
    const said = listen(host);
    const headers = [];
    host.on('response', (r) => headers.push(r.headers()));
    await host.goto(embedbase);
    const frame = host.frames().find((f) => f.url() === plainbase);
    assert.ok(frame, `no frame of ${plainbase} in ${host.frames().map((f) => f.url())}`);
    await frame.locator('#canvas').waitFor();
    await begin(frame, host);
    const how = await howitruns(frame);
    assert.deepEqual([how.isolated, how.wasm], [false, ['verlet-toy.wasm']]);
    assert.ok(headers.every((h) => !h['cross-origin-opener-policy'] && !h['cross-origin-embedder-policy']),
        'a server sent isolation headers');
    // Whole frames of the probe's, pixel for pixel, again and again as the frames go on.
    for (let look = 0; look < 2; ++look) {
        const { seen } = await seenframe(frame, () => grab(frame), (shown, expected) =>
            shown.other === 0 && sameset(shown.white, expected), 'the embedded page');
        await framesbeyond(seen.frame + 20, frame);
    }
    await framerate(frame, 'embedded from another origin');
    await screenshows(host, frame, 'embedded from another origin');
    await screenshot('embedded.png', host);
    const [x, y] = await pointnear(frame, 600, 150, host);
    await waitforpixels(probe('steer', String(x), String(y)), `embedded: circle 0 at (${x}, ${y})`, frame);
    assert.deepEqual(said, []);
    await host.close();
});

// Whether a screenshot of the canvas in device pixels shows the probe's frame scaled by a whole
// `times` with no smoothing: each picture pixel a square of times x times device pixels, white
// where the frame is white and black elsewhere, so every stroke is `times` device pixels wide.
function showsscaled(times) {
    return (shot, expected) => {
        if (shot.width !== 800 * times || shot.height !== 600 * times) return false;
        const white = new Set(expected);
        const lit = new Set(shot.bright.map(([x, y]) => y * shot.width + x));
        if (lit.size !== expected.length * times * times) return false;
        for (const i of white) {
            const x = (i % 800) * times, y = Math.floor(i / 800) * times;
            for (let dy = 0; dy < times; ++dy)
                for (let dx = 0; dx < times; ++dx)
                    if (!lit.has((y + dy) * shot.width + x + dx)) return false;
        }
        return true;
    };
}

// The pieces of a set of lit pixels (indices y * width + x), touching at sides or corners.
function pieces(lit, width) {
    const left = new Set(lit);
    let count = 0;
    for (const first of lit) {
        if (!left.delete(first)) continue;
        ++count;
        const todo = [first];
        while (todo.length > 0) {
            const i = todo.pop(), x = i % width, y = Math.floor(i / width);
            for (let dy = -1; dy <= 1; ++dy)
                for (let dx = -1; dx <= 1; ++dx) {
                    if (x + dx < 0 || x + dx >= width) continue;
                    const j = (y + dy) * width + x + dx;
                    if (left.delete(j)) todo.push(j);
                }
        }
    }
    return count;
}

// Whether a screenshot of the view drawn at `scale` device pixels a picture pixel shows the
// frame's outlines: lit near the centre of each of the frame's white pixels, and in no more
// pieces than the frame has, so no outline is broken.
function ringsconnected(shot, expected, scale) {
    const lit = new Set(shot.bright.map(([x, y]) => y * shot.width + x));
    const reach = Math.ceil(scale / 2) + 1;
    for (const i of expected) {
        const cx = Math.floor(((i % 800) + 0.5) * scale), cy = Math.floor((Math.floor(i / 800) + 0.5) * scale);
        let near = false;
        for (let dy = -reach; dy <= reach && !near; ++dy)
            for (let dx = -reach; dx <= reach && !near; ++dx)
                near = lit.has((cy + dy) * shot.width + cx + dx);
        if (!near) return false;
    }
    return pieces([...lit], shot.width) <= pieces(expected, 800);
}

// The contrast of two opaque CSS colours "rgb(r, g, b)": the lighter's relative luminance and
// 0.05 over the darker's.
function contrast(one, other) {
    const luminance = (colour) => {
        const [r, g, b] = colour.match(/\d+(\.\d+)?/g).slice(0, 3).map((c) => {
            const v = Number(c) / 255;
            return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const [a, b] = [luminance(one), luminance(other)].sort((x, y) => y - x);
    return (a + 0.05) / (b + 0.05);
}

// Desktops, a 1920x1080 screen at twice the pixels, a laptop's room under its browser's bars,
// phones upright and sideways, a tablet, and pixel ratios of 1.5, 2 and 3; touch screens have
// touch. The page on the plain static server, in a browser of its own with the screen's pixel
// ratio; a screenshot of each before the pointer comes, after it and after a save.
const screens = [
    { width: 1920, height: 1080, ratio: 2, touch: false, least: 2 },
    { width: 1280, height: 800, ratio: 1, touch: false },
    { width: 390, height: 844, ratio: 1, touch: true },
    { width: 844, height: 390, ratio: 1, touch: true },
    { width: 768, height: 1024, ratio: 1, touch: true },
    { width: 1280, height: 800, ratio: 1.5, touch: false },
    { width: 390, height: 844, ratio: 3, touch: true },
    { width: 1366, height: 768, ratio: 1, touch: false },
    { width: 360, height: 780, ratio: 3, touch: true },
    { width: 1920, height: 1080, ratio: 1, touch: false },
    { width: 1366, height: 657, ratio: 1, touch: false },
    { width: 360, height: 740, ratio: 2, touch: true },
    { width: 844, height: 390, ratio: 3, touch: true },
];
for (const { width, height, ratio, touch, least } of screens) {
    const name = `${width}x${height} at ${ratio}x${touch ? ', touch' : ''}`;
    test(`${name}: the picture fits, as large as the room, crisp, and nothing moves when a save finishes`, async () => {
        const own = await launch({ viewport: { width, height }, deviceScaleFactor: ratio, hasTouch: touch });
        const scratch = mkdtempSync(path.join(tmpdir(), 'verlet-screen-'));
        try {
            const sized = own.context.pages()[0] || await own.context.newPage();
            const said = listen(sized);
            await sized.goto(plainbase);
            assert.equal(await sized.title(), 'verlet-toy');
            await listening(sized);
            await screenshot(`screen-${width}x${height}-${ratio}x-before.png`, sized);
            await begin(sized);
            // The foot keeps its room from the start; fitted at the next animation frame.
            await sized.locator('#save').waitFor({ state: 'visible' });
            await sized.evaluate(() => new Promise((done) =>
                requestAnimationFrame(() => requestAnimationFrame(done))));
            const box = await canvasbox(sized);
            const where = `canvas at ${box.x},${box.y} sized ${box.width}x${box.height}`;
            const slack = 0.01;
            assert.ok(box.x >= -slack && box.y >= -slack && box.x + box.width <= width + slack &&
                box.y + box.height <= height + slack, `${where}: not inside the ${width}x${height} viewport`);
            assert.ok(Math.abs(box.width * 3 - box.height * 4) <= 4, `${where}: not 4:3`);
            assert.ok(Math.abs(box.x - (width - box.x - box.width)) <= 1, `${where}: not centred across`);
            const hint = await sized.locator('header').boundingBox();
            const foot = await sized.locator('footer').boundingBox();
            const room = { width, height: foot.y - (hint.y + hint.height) };
            assert.ok(foot.y + foot.height <= height + slack, 'the foot of the page is below the viewport');
            // The picture takes the room's limiting side, in device pixels, all but a rounding.
            const share = Math.max(box.width / room.width, box.height / room.height);
            assert.ok(share >= 0.95,
                `${where}: ${share} of the ${room.width}x${room.height} room`);
            const look = await sized.evaluate(() => {
                const canvas = document.getElementById('canvas');
                const view = document.getElementById('view');
                return {
                    pixels: [canvas.width, canvas.height],
                    view: [view.width, view.height],
                    viewbox: view.getBoundingClientRect().toJSON(),
                    rendering: getComputedStyle(view).imageRendering,
                    heading: document.querySelector('h1').textContent,
                    hint: document.querySelector('header p').textContent.replace(/\s+/g, ' '),
                    foot: document.querySelector('footer').textContent.replace(/\s+/g, ' '),
                };
            });
            assert.deepEqual(look.pixels, [800, 600], 'canvas backing store');
            // The view is drawn in the screen's own pixels, so the browser scales nothing.
            assert.ok(Math.abs(look.view[0] - box.width * ratio) < 1 &&
                Math.abs(look.view[1] - box.height * ratio) < 1,
                `${where}: the view's ${look.view.join('x')} pixels are not the screen's`);
            assert.ok(Math.abs(look.viewbox.x - box.x) < 0.05 && Math.abs(look.viewbox.y - box.y) < 0.05,
                `${where}: the view is not over the canvas`);
            assert.notEqual(look.rendering, 'pixelated');
            assert.equal(look.heading, 'verlet-toy');
            assert.match(look.hint, /Move the pointer or drag a finger .*offset from the centre steers the pull/);
            // Without the isolation headers: no word of them, no warning.
            assert.doesNotMatch(look.foot, /warn|header|isolation|thread|cannot|not/i);
            assert.ok(Math.abs(box.x * ratio - Math.round(box.x * ratio)) < 0.05 &&
                Math.abs(box.y * ratio - Math.round(box.y * ratio)) < 0.05, `${where}: not on whole device pixels`);
            // The screenshot, in device pixels, cut to the view's own pixels.
            const [across, down] = look.view;
            if (least) assert.ok(across >= 800 * least, `${where}: ${across} pixels across, not ${least}x or more`);
            const crop = [Math.round(box.x * ratio), Math.round(box.y * ratio), across, down];
            const shot = async () => {
                const png = await sized.screenshot({ scale: 'device' });
                const { width: w, height: h, found } = await pngpixels(png, 'bright', crop);
                return { width: w, height: h, bright: found };
            };
            const times = across / 800;
            if (times === Math.round(times) && down === 600 * times) {
                // A whole multiple: each picture pixel a square, every stroke `times` wide.
                const { seen } = await seenframe(sized, shot, times >= 2 ? showsscaled(times) : showsframe,
                    `${name}: the screenshot at ${times}x`);
                assert.ok(seen.bright.length > 0);
            } else {
                // Any other size: the frame's shapes drawn again, each circle's outline one
                // connected ring where the frame has it.
                const { seen } = await seenframe(sized, shot, (shown, frame) =>
                    shown.width === across && shown.height === down && ringsconnected(shown, frame, across / 800),
                    `${name}: the outlines at ${across}x${down}`);
                assert.ok(seen.bright.length > 0);
            }
            await screenshot(`screen-${width}x${height}-${ratio}x.png`, sized);
            // Controls a finger can hit.
            if (touch) {
                const control = await sized.locator('#save').boundingBox();
                assert.ok(control.height >= 44 && control.width >= 44, `the save control is ${control.width}x${control.height}`);
            }
            // Every control below the picture and on the screen, 44 pixels each way on a touch
            // screen and 24 tall elsewhere; an enabled one's border 3:1 or more against the page
            // and against its own face.
            const buttons = await sized.evaluate(() => {
                const page = getComputedStyle(document.body).backgroundColor;
                return [...document.querySelectorAll('#controls button')].filter((b) => !b.hidden).map((b) => {
                    const look = getComputedStyle(b);
                    return { id: b.id, box: b.getBoundingClientRect().toJSON(), shown: look.visibility,
                        disabled: b.disabled, border: look.borderTopColor, face: look.backgroundColor, page };
                });
            });
            const ids = buttons.map((b) => b.id);
            for (const id of ['restart', 'pause', 'back', 'step', 'slower', 'faster', 'watch', 'save', 'share'])
                assert.ok(ids.includes(id), `${name}: no #${id} among the controls ${ids}`);
            for (const b of buttons) {
                const at = `${name}: #${b.id} at ${b.box.x},${b.box.y} sized ${b.box.width}x${b.box.height}`;
                assert.equal(b.shown, 'visible', `${at}: not shown`);
                assert.ok(b.box.y >= box.y + box.height - slack, `${at}: not below the picture`);
                assert.ok(b.box.x >= -slack && b.box.right <= width + slack && b.box.bottom <= height + slack,
                    `${at}: off the screen`);
                if (touch) assert.ok(b.box.width >= 44 && b.box.height >= 44, `${at}: too small for a finger`);
                else assert.ok(b.box.height >= 24, `${at}: under 24 pixels tall`);
                if (b.disabled) continue;
                for (const against of [b.page, b.face])
                    assert.ok(contrast(b.border, against) >= 3, `${at}: its border ${b.border} on ${against}`);
            }
            // A save, and nothing on the page moves when it finishes.
            const places = () => sized.evaluate(() => ['header', 'main', 'footer', '#canvas', '#save']
                .map((q) => { const r = document.querySelector(q).getBoundingClientRect(); return [q, r.x, r.y, r.width, r.height].join(' '); }));
            const before = await places();
            const downloads = [];
            sized.on('download', (d) => downloads.push(d));
            await sized.locator('#save').click();
            await sized.waitForFunction(() => !document.getElementById('save').disabled &&
                document.getElementById('saved').textContent !== '', null, { timeout: patience });
            assert.match(await sized.locator('#saved').textContent(), /^Saved /);
            assert.deepEqual(await places(), before, 'the page moved when the save finished');
            // The saved line wraps within its room: nothing cut off, both links on the screen.
            const line = await sized.evaluate(() => {
                const l = document.getElementById('saved').parentElement;
                return { scroll: [l.scrollWidth, l.scrollHeight], client: [l.clientWidth, l.clientHeight],
                    links: [...l.querySelectorAll('a')].map((a) => a.getBoundingClientRect().toJSON()) };
            });
            assert.ok(line.scroll[0] <= line.client[0] && line.scroll[1] <= line.client[1],
                `the saved line is cut off: ${JSON.stringify(line)}`);
            assert.equal(line.links.length, 2, 'the saved files\' links');
            for (const l of line.links)
                assert.ok(l.left >= 0 && l.top >= 0 && l.right <= width && l.bottom <= height,
                    `a saved file's link lies off the screen: ${JSON.stringify(l)}`);
            if (touch) {
                for (const link of await sized.locator('#saved a').all()) {
                    const b = await link.boundingBox();
                    assert.ok(b.height >= 44, `a saved file's link is ${b.height} tall`);
                }
            }
            await screenshot(`screen-${width}x${height}-${ratio}x-saved.png`, sized);
            for (const d of downloads) await d.saveAs(path.join(scratch, d.suggestedFilename()));
            assert.deepEqual(said, []);
        } finally {
            await own.close();
            rmSync(scratch, { recursive: true, force: true });
        }
    });
}

test('the favicon is the toy\'s icon from packaging/', async () => {
    const icons = packagedicons();
    assert.ok(icons.length > 0, 'packaging/ holds no icon (.svg or .png) for the page');
    await page.goto(base);
    const links = await page.evaluate(() =>
        [...document.querySelectorAll('link[rel="icon"]')].map((l) => l.href));
    assert.ok(links.length > 0, 'the page names no icon');
    const svg = icons.find((f) => f.endsWith('.svg'));
    const pngs = icons.filter((f) => f.endsWith('.png'));
    const largest = pngs.sort((a, b) => readFileSync(b).length - readFileSync(a).length)[0];
    const expected = [svg, largest].filter(Boolean);
    assert.equal(links.length, expected.length, `icon links ${links} for ${expected}`);
    for (const [i, link] of links.entries()) {
        const response = await page.request.get(link);
        assert.equal(response.status(), 200, link);
        assert.ok((await response.body()).equals(readFileSync(expected[i])), `${link} is not ${expected[i]}`);
    }
});

test('where WebAssembly is missing the page says so in a line of its own', async () => {
    const old = await context.newPage();
    const said = [];
    old.on('console', (m) => said.push(m.text()));
    await old.addInitScript(() => { delete window.WebAssembly; });
    await old.goto(plainbase);
    assert.match(await old.locator('#nowasm').innerText(), /WebAssembly/);
    assert.equal(await old.locator('#canvas').isVisible(), false);
    assert.deepEqual(said, ['Error: This browser runs no WebAssembly, so the toy cannot start.']);
    await old.close();
});

test('with scripts turned off the page says the toy needs them', async () => {
    const quiet = await launch({ javaScriptEnabled: false });
    try {
        const p = quiet.context.pages()[0] || await quiet.context.newPage();
        await p.goto(plainbase);
        assert.match(await p.locator('main').innerText(), /scripts turned off/);
        assert.equal(await p.locator('#canvas').isVisible(), false);
    } finally {
        await quiet.close();
    }
});

// The program on a page with nothing but itself, with the isolation headers and without.
for (const [how, headers] of [
    ['isolated', { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' }],
    ['not isolated', {}],
]) {
    test(`without a canvas, ${how}, the program reports the error as the desktop does and draws nothing`, async () => {
        const bare = await context.newPage();
        const said = [];
        bare.on('console', (m) => said.push(m.text()));
        // The program keeps its names to itself and starts when called.
        await bare.route(`${base}bare.html`, (route) => route.fulfill({
            contentType: 'text/html',
            headers,
            body: '<!DOCTYPE html><title>bare</title><script src="verlet-toy.js"></script>' +
                '<script>var program = {}; verletToy(program);</script>',
        }));
        await bare.goto(`${base}bare.html`);
        const expected = ['Error: The page has no canvas to draw on.',
            'Error: Drawing operation was attempted when there was no current window.'];
        const deadline = Date.now() + patience;
        while (!expected.every((e) => said.includes(e)) && Date.now() < deadline)
            await bare.waitForTimeout(50);
        assert.deepEqual(said.filter((s) => expected.includes(s)), expected, `console: ${said}`);
        // No count of frames on a canvas: the program opened none.
        assert.equal(await bare.evaluate(() => window.program.kitFrames), undefined);
        await bare.close();
    });
}

// Saving what was played: a drag across the canvas, more than 10 seconds of play, then the save
// control, by mouse on the page served isolated and by keyboard on the plain server's. Both downloads
// come; the desktop recorder replays the pointer file, and its GIF and PNG are compared with the
// page's GIF by a checker with giflib: the page's GIF is the last 500 frames of the recorder's and
// ends on its PNG of the GIF's last frame pixel for pixel. The toy's frames go on while the page
// saves.
for (const [how, where] of [['by mouse', () => base], ['by keyboard', () => plainbase]]) {
    test(`saving ${how} downloads the session and a GIF of its last 10 seconds that the recorder's replay matches`, async () => {
        assert.ok(recorder && gifcheck, 'VERLET_RECORDER and VERLET_GIFCHECK name the desktop build\'s recorder and checker');
        const scratch = mkdtempSync(path.join(tmpdir(), 'verlet-save-'));
        const p = await context.newPage();
        const said = listen(p);
        try {
            await p.goto(where());
            await listening(p);
            const box = await canvasbox(p);
            // A drag across the canvas: sweeps, a pause, and a jump out of it and back.
            await p.mouse.move(box.x + 20, box.y + 30);
            await p.mouse.down();
            for (let i = 0; i <= 60; ++i) {
                const t = i / 60;
                await p.mouse.move(box.x + 20 + t * 760, box.y + 30 + Math.abs(Math.sin(t * 7)) * 540);
                await p.waitForTimeout(15);
            }
            await p.mouse.move(box.x + box.width + 60, box.y + 300);
            await p.mouse.move(box.x + 400, box.y + 500, { steps: 10 });
            await p.mouse.up();
            await framesbeyond(0, p);
            // Beyond 10 seconds of frames, so the GIF holds the last 10 seconds alone.
            await p.waitForFunction(() => window.verletFrames > 1200, null, { timeout: 60000, polling: 100 });
            // The frame count the page shows, sampled while the save is under way.
            await p.evaluate(() => {
                window.duringsave = [];
                const button = document.getElementById('save');
                window.watching = setInterval(() => {
                    if (button.disabled) window.duringsave.push(window.verletFrames);
                }, 20);
            });
            const downloads = [];
            p.on('download', (d) => downloads.push(d));
            const control = p.locator('#save');
            assert.equal(await control.textContent(), 'Save what was played');
            if (how === 'by mouse') {
                await control.click();
            } else {
                await control.focus();
                await p.keyboard.press('Enter');
            }
            await p.waitForFunction(() => !document.getElementById('save').disabled &&
                document.getElementById('saved').textContent !== '', null, { timeout: patience });
            const status = (await p.locator('#saved').textContent()).replace(/\s+/g, ' ').trim();
            assert.equal(status, 'Saved verlet-toy-session.txt and verlet-toy-last-10s.gif.');
            const during = await p.evaluate(() => { clearInterval(window.watching); return window.duringsave; });
            const deadline = Date.now() + patience;
            while (downloads.length < 2 && Date.now() < deadline) await p.waitForTimeout(50);
            assert.deepEqual(downloads.map((d) => d.suggestedFilename()).sort(),
                ['verlet-toy-last-10s.gif', 'verlet-toy-session.txt']);
            for (const d of downloads) await d.saveAs(path.join(scratch, d.suggestedFilename()));
            // The program drew on while the worker replayed and wrote the GIF.
            if (during.length >= 2)
                assert.ok(during[during.length - 1] > during[0], `frames during the save: ${during}`);
            assert.ok(await p.evaluate(() => window.verletFrames) > 1200);

            const session = readFileSync(path.join(scratch, 'verlet-toy-session.txt'), 'utf8');
            assert.match(session, /^SCENE musl\n/, 'the pointer file names the page\'s scene');
            const lines = session.trim().split('\n').slice(1);
            assert.ok(lines.length > 20, `the drag left ${lines.length} lines`);
            const last = Number(lines[lines.length - 1].split(' ')[0]);
            assert.ok(last > 1000, `the session ends at frame ${last}`);
            const replay = spawnSync(recorder, ['--pointer', 'verlet-toy-session.txt', '--gif', 'r.gif'],
                { cwd: scratch, encoding: 'utf8' });
            assert.equal(replay.status, 0, `the recorder: ${replay.stderr}`);
            // Both GIFs show the even frames counted from 0, so they end on the session's last
            // frame where it is even and on the one before it where it is odd.
            const shown = last - last % 2 + 1;
            const picture = spawnSync(recorder, ['--pointer', 'verlet-toy-session.txt', '--frames', String(shown),
                '--png', 'r.png'], { cwd: scratch, encoding: 'utf8' });
            assert.equal(picture.status, 0, `the recorder, ${shown} frames: ${picture.stderr}`);
            const check = spawnSync(gifcheck, ['verlet-toy-last-10s.gif', 'r.gif', 'r.png'],
                { cwd: scratch, encoding: 'utf8' });
            console.log(check.stdout.trim());
            assert.equal(check.status, 0, check.stderr);
            assert.match(check.stdout, /the last 500 frames of the recorder's/);
            assert.deepEqual(said, []);
        } finally {
            await p.close();
            rmSync(scratch, { recursive: true, force: true });
        }
    });
}

// A page whose program cannot be loaded says so in a line of its own, in the picture's place.
test('where the program cannot load, the page says so in a line of its own', async () => {
    const p = await context.newPage();
    const said = listen(p);
    await p.route(`${plainbase}verlet-toy.js`, (route) => route.abort());
    await p.goto(plainbase);
    await p.locator('#unloaded').waitFor({ state: 'visible', timeout: patience });
    assert.match(await p.locator('#unloaded').innerText(), /could not be loaded/);
    assert.equal(await p.locator('#canvas').isVisible(), false);
    assert.equal(await p.evaluate(() => window.verletFrames), undefined);
    // The browser's own two lines for the aborted request, and the page's one.
    assert.deepEqual([...said].sort(), ['error: Error: verlet-toy.js could not be loaded, so the toy cannot start.',
        'error: Failed to load resource: net::ERR_FAILED', `request failed: ${plainbase}verlet-toy.js`]);
    await p.close();
});

// A save control whose worker cannot be loaded says so on the page, rather than wait for ever.
test('where the save worker cannot load, saving says so in a line', async () => {
    const p = await context.newPage();
    await p.route(/verlet-toy-gif\.js$/, (route) => route.abort());
    await p.goto(base);
    await begin(p);
    const control = p.locator('#save');
    await control.waitFor({ state: 'visible', timeout: patience });
    await p.waitForFunction(() => document.getElementById('saved').textContent !== '', null,
        { timeout: patience });
    await control.click();
    assert.equal(await p.locator('#saved').textContent(), 'Could not save: the GIF maker did not load.');
    assert.equal(await control.isDisabled(), false);
    await p.close();
});
