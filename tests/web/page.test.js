// The browser page end to end in headless Chromium: the page is served by web/serve.py from the
// web build, and what it shows is checked pixel by pixel against the same scene run under Node
// by the probe (the page's C library has its own rand, so the desktop scene would not do).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { build, launch, serve, site } from './browser.js';

const probejs = path.join(build, 'tests', 'web', 'verlet-web-probe.js');
// Set to a folder to keep screenshots of the page there.
const shots = process.env.VERLET_WEB_SHOTS;

// Generous: the machine may be busy with other tests.
const patience = 30000;

let server;
let base;
let browser;
let context;
let page;
const complaints = [];

function probe(...args) {
    return JSON.parse(execFileSync(process.execPath, [probejs, ...args], {
        encoding: 'utf8',
        maxBuffer: 64 << 20,
    }));
}

// The canvas as it stands, with the page's count of frames. The page puts frames from a worker and
// the browser shows them a moment later, so the count may run a few frames ahead of the picture,
// or one behind it when the count was taken just before the program's delay began.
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

async function framesbeyond(n) {
    await page.waitForFunction((n) => window.verletFrames > n, n, { timeout: patience, polling: 20 });
}

// Polls frames until one shows every pixel of `expected` white; returns how many frames it took.
async function waitforpixels(expected, what) {
    const deadline = Date.now() + patience;
    let last;
    for (let tries = 1; Date.now() < deadline; ++tries) {
        last = await grab();
        const white = new Set(last.white);
        const missing = expected.filter((i) => !white.has(i));
        if (missing.length === 0) return tries;
        last.missing = missing;
        await framesbeyond(last.frame);
    }
    const sample = last.missing.slice(0, 5).map((i) => `(${i % 800},${Math.floor(i / 800)})`);
    assert.fail(`${what}: ${last.missing.length} of ${expected.length} pixels never white, e.g. ${sample}`);
}

async function screenshot(name) {
    if (shots) await page.screenshot({ path: path.join(shots, name) });
}

before(async () => {
    for (const file of ['index.html', 'verlet-toy.js', 'verlet-toy.wasm'])
        assert.ok(existsSync(path.join(site, file)), `${file} missing in ${site}: run make web-bundle`);
    ({ child: server, url: base } = await serve());
    browser = await launch({ hasTouch: true });
    context = browser.context;
    page = context.pages()[0] || await context.newPage();
    page.on('console', (m) => {
        if (m.type() === 'error' || m.type() === 'warning') complaints.push(`${m.type()}: ${m.text()}`);
    });
    page.on('pageerror', (e) => complaints.push(`page error: ${e.message}`));
    page.on('requestfailed', (r) => complaints.push(`request failed: ${r.url()}`));
});

after(async () => {
    await browser?.close();
    server?.kill();
});

test('the page loads with its title, an 800x600 canvas and no console complaint', async () => {
    await page.goto(base);
    await framesbeyond(0);
    assert.equal(await page.title(), 'Windows BGI');
    const box = await page.locator('#canvas').boundingBox();
    assert.deepEqual([box.width, box.height], [800, 600], 'canvas size in CSS pixels');
    const shown = await grab();
    assert.deepEqual([shown.width, shown.height], [800, 600], 'canvas backing store');
    assert.deepEqual(complaints, []);
});

test('until the pointer moves, every frame shows exactly the probe\'s picture, and it moves on', async () => {
    const first = await grab();
    await framesbeyond(first.frame + 20);
    const second = await grab();
    await screenshot('unmoved.png');
    for (const shown of [first, second]) {
        assert.equal(shown.other, 0, `frame ${shown.frame}: pixels neither opaque black nor white`);
        // Twenty outlines, the rod and the line from (0, 0) to the centre, pixel for pixel, of
        // one whole frame near the count.
        const from = Math.max(shown.frame - lag, 0);
        const candidates = probe('frames', String(from), String(shown.frame + 1));
        const match = candidates.findIndex((expected) => sameset(shown.white, expected));
        assert.ok(match >= 0, `the picture at count ${shown.frame} is none of the probe's frames ` +
            `${from} to ${shown.frame + 1}`);
    }
    assert.notDeepEqual(first.white, second.white, 'the animation stood still');
});

test('circle 0 and the centre line follow the mouse over the canvas', async () => {
    const box = await page.locator('#canvas').boundingBox();
    await page.mouse.move(box.x + 250, box.y + 420);
    // Circle 0's outline of the scene's radius centred on (250, 420), the line to (400, 300).
    const radius = probe('radius0');
    assert.ok(radius > 2, `circle 0's radius ${radius} is too small to recognise`);
    await waitforpixels(probe('steer', '250', '420'), 'circle 0 at (250, 420)');
    await screenshot('mouse.png');
    // Outside the canvas the pointer keeps its last place.
    await page.mouse.move(box.x + 900, box.y + 420);
    await waitforpixels(probe('steer', '250', '420'), 'circle 0 after the mouse left the canvas');
});

test('a finger dragged over the canvas steers without scrolling the page', async () => {
    const box = await page.locator('#canvas').boundingBox();
    await page.evaluate(() => {
        window.touchdefaults = [];
        document.addEventListener('touchmove', (e) => window.touchdefaults.push(e.defaultPrevented));
    });
    const cdp = await context.newCDPSession(page);
    const at = (x, y) => [{ x: box.x + x, y: box.y + y }];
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
    // The pointer counts from the moment the program listens, which it does before its first frame.
    await narrow.waitForFunction(() => window.verletFrames > 0, null, { timeout: patience, polling: 20 });
    const box = await narrow.locator('#canvas').boundingBox();
    assert.deepEqual([box.width, box.height], [400, 300], 'canvas size in CSS pixels');
    await narrow.mouse.move(box.x + 125, box.y + 210);
    const expected = probe('steer', '250', '420');
    const deadline = Date.now() + patience;
    let missing;
    do {
        const white = new Set((await grab(narrow)).white);
        missing = expected.filter((i) => !white.has(i)).length;
    } while (missing > 0 && Date.now() < deadline);
    assert.equal(missing, 0, 'pixels of circle 0 at (250, 420) not white at half size');
    await narrow.close();
});

// A busy machine can stall the page for a while, so the rate is taken over a few three-second
// windows and the best one counts; a page that cannot keep up fails them all.
test('the page runs at 90 frames a second or more', async () => {
    const count = () => page.evaluate(() => ({ frames: window.verletFrames, at: performance.now() }));
    const rates = [];
    for (let tries = 0; tries < 5 && !(Math.max(...rates) >= 90); ++tries) {
        const start = await count();
        await page.waitForTimeout(3000);
        const end = await count();
        rates.push((end.frames - start.frames) / ((end.at - start.at) / 1000));
    }
    const shown = rates.map((r) => r.toFixed(1)).join(', ');
    console.log(`frames per second over three-second windows: ${shown}`);
    assert.ok(Math.max(...rates) >= 90, `frames per second: ${shown}`);
    assert.deepEqual(complaints, []);
});

test('without a canvas the page reports the error as the desktop does and draws nothing', async () => {
    const bare = await context.newPage();
    const said = [];
    bare.on('console', (m) => said.push(m.text()));
    await bare.route(`${base}bare.html`, (route) => route.fulfill({
        contentType: 'text/html',
        // Isolated like every page serve.py sends, so the program's workers may share memory.
        headers: { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' },
        body: '<!DOCTYPE html><title>bare</title><script src="verlet-toy.js"></script>',
    }));
    await bare.goto(`${base}bare.html`);
    const expected = ['Error: The page has no canvas to draw on.',
        'Error: Drawing operation was attempted when there was no current window.'];
    const deadline = Date.now() + patience;
    while (!expected.every((e) => said.includes(e)) && Date.now() < deadline)
        await bare.waitForTimeout(50);
    assert.deepEqual(said.filter((s) => expected.includes(s)), expected, `console: ${said}`);
    assert.equal(await bare.evaluate(() => window.verletFrames), undefined);
    await bare.close();
});

test('served without cross-origin isolation, the page says why instead of starting', async () => {
    const plain = await context.newPage();
    const said = [];
    plain.on('console', (m) => said.push(m.text()));
    plain.on('pageerror', (e) => said.push(`page error: ${e.message}`));
    await plain.route(`${base}plain.html`, (route) => route.fulfill({
        contentType: 'text/html',
        body: readFileSync(path.join(site, 'index.html'), 'utf8'),
    }));
    await plain.goto(`${base}plain.html`);
    await plain.waitForTimeout(500);
    assert.equal(await plain.evaluate(() => window.crossOriginIsolated), false);
    assert.deepEqual(said, ['Error: The page is not cross-origin isolated, so the toy cannot start.']);
    assert.match(await plain.locator('#isolation').innerText(), /Cross-Origin-Embedder-Policy: require-corp/);
    assert.equal(await plain.locator('#canvas').isVisible(), false);
    assert.equal(await plain.evaluate(() => window.verletFrames), undefined);
    await plain.close();
});
