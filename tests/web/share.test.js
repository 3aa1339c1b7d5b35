// Sharing a session as a link, end to end in headless Chromium: a session played on the page is
// shared, and the address it copies, opened in a browser of its own, ends on the sharer's last
// picture and on the desktop recorder's picture of the same link, pixel for pixel; by mouse on a
// desktop-sized page and by finger on a phone-sized one. A desktop session made a link by the
// recorder plays to the recorder's picture too, and a damaged link says one calm line.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launch, listen, root, serve } from './browser.js';
import { open, patience, settled } from './played.js';

const recorder = process.env.VERLET_RECORDER;

let server;
let scratch;

before(async () => {
    assert.ok(recorder, 'VERLET_RECORDER names the desktop build\'s recorder');
    server = await serve();
    scratch = mkdtempSync(path.join(tmpdir(), 'verlet-share-'));
});

after(() => {
    server?.child.kill();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// Every pixel of the canvas, as drawn on black, in base64 of RGBA.
function canvaspixels(p) {
    return p.evaluate(() => {
        const canvas = document.getElementById('canvas');
        const copy = document.createElement('canvas');
        [copy.width, copy.height] = [canvas.width, canvas.height];
        const context = copy.getContext('2d', { willReadFrequently: true });
        context.fillStyle = '#000';
        context.fillRect(0, 0, copy.width, copy.height);
        context.drawImage(canvas, 0, 0);
        const data = context.getImageData(0, 0, copy.width, copy.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 8192)
            text += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
        return btoa(text);
    });
}

// The recorder's picture of a session (a link or a file), decoded by page p as the canvas is.
async function recorderpixels(p, session) {
    const png = path.join(scratch, 'recorded.png');
    execFileSync(recorder, ['--pointer', session, '--png', png], { encoding: 'utf8' });
    const b64 = readFileSync(png).toString('base64');
    return p.evaluate(async (b64) => {
        const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${b64}`)).blob());
        const copy = document.createElement('canvas');
        [copy.width, copy.height] = [bitmap.width, bitmap.height];
        const context = copy.getContext('2d', { willReadFrequently: true });
        context.drawImage(bitmap, 0, 0);
        const data = context.getImageData(0, 0, copy.width, copy.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 8192)
            text += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
        return btoa(text);
    }, b64);
}

const state = (p) => p.locator('#state').textContent();

function waitstate(p, pattern, timeout = patience) {
    return p.waitForFunction((source) => new RegExp(source).test(document.getElementById('state').textContent),
        pattern.source, { timeout, polling: 20 });
}

// Plays the link in a browser of its own (a new context, a new profile) to its end; returns
// the picture it holds there, and what the page said of it.
async function playlink(link, options = {}) {
    const browser = await launch(options);
    try {
        const p = await browser.context.newPage();
        const said = listen(p);
        await p.goto(link);
        await waitstate(p, /^The end of /, 120000);
        const shown = await canvaspixels(p);
        await p.waitForTimeout(300);
        assert.equal(await canvaspixels(p), shown, 'the end of the shared session holds');
        // The pointer comes back as after a watched file.
        await p.locator('#canvas').click();
        await waitstate(p, /^$/);
        assert.deepEqual(said, []);
        return shown;
    } finally {
        await browser.close();
    }
}

// Shares what was played; returns the link, having checked the line says how long it is.
async function sharelink(p, how) {
    await p.locator('#share').click();
    await p.waitForFunction(() => document.getElementById('saved').dataset.link, null, { timeout: patience });
    const link = await p.evaluate(() => document.getElementById('saved').dataset.link);
    assert.equal(await p.locator('#saved').textContent(),
        `${how} a link of ${link.length.toLocaleString('en')} characters.`);
    const page = await p.evaluate(() => location.href.split('#')[0]);
    assert.ok(link.startsWith(`${page}#vt1.musl.`), `the link: ${link.slice(0, 60)}`);
    return link;
}

// Ways of playing a session with two restarts: by mouse on a desktop-sized page, and by a finger
// on a phone-sized one.
const players = [
    ['by mouse', {}, async (p, box) => {
        for (const [y, restart] of [[100, 'key'], [300, 'button'], [450, null]]) {
            for (let x = 0; x < 800; x += 80) {
                await p.mouse.move(box.x + x * box.width / 800, box.y + y * box.height / 600, { steps: 2 });
                await p.waitForTimeout(15);
            }
            await p.waitForTimeout(200);
            if (restart === 'key') await p.keyboard.press('r');
            if (restart === 'button') await p.locator('#restart').click();
        }
    }],
    ['by touch', { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true }, async (p, box) => {
        const cdp = await p.context().newCDPSession(p);
        const at = (x, y) => [{ x: box.x + x * box.width / 800, y: box.y + y * box.height / 600 }];
        for (const [y, restart] of [[120, true], [330, true], [480, false]]) {
            await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(40, y) });
            for (let x = 40; x < 800; x += 60) {
                await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(x, y) });
                await p.waitForTimeout(15);
            }
            await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
            await p.waitForTimeout(200);
            if (restart) await p.locator('#restart').tap();
        }
    }],
];

for (const [how, options, play] of players) {
    test(`a session played ${how} with two restarts, shared, opens elsewhere on the sharer's last picture and the recorder's`, async () => {
        const browser = await launch({ permissions: ['clipboard-read', 'clipboard-write'], ...options });
        let link, last;
        try {
            const p = await browser.context.newPage();
            const said = listen(p);
            await open(p, server.url);
            const box = await p.locator('#canvas').boundingBox();
            await play(p, box);
            await p.locator('#pause').click();
            await waitstate(p, /^Paused$/);
            await settled(p);
            last = await canvaspixels(p);
            link = await sharelink(p, 'Copied');
            assert.equal(await p.evaluate(() => navigator.clipboard.readText()), link, 'the clipboard holds the link');
            assert.equal(await canvaspixels(p), last, 'sharing moved nothing');
            assert.equal(await state(p), 'Paused');
            assert.deepEqual(said, []);
            console.log(`${how}: a link of ${link.length} characters`);
            // The recorder reads the same link to the same picture.
            assert.ok(await recorderpixels(p, link) === last, 'the recorder\'s picture of the link is the sharer\'s');
        } finally {
            await browser.close();
        }
        assert.ok(await playlink(link, options) === last, 'the shared link ends on the sharer\'s last picture');
    });
}

test('a desktop session made a link by the recorder plays on the page to the recorder\'s picture, and a new link in the address plays too', async () => {
    const file = path.join(scratch, 'desktop.txt');
    writeFileSync(file, 'SCENE glibc\n0 400 300\n20 700 120\n60 90 500 120 480\n140 400 40\n220 400 40\n');
    const link = execFileSync(recorder, ['--link', file, '--page', server.url], { encoding: 'utf8' }).trim();
    assert.ok(link.startsWith(`${server.url}#vt1.glibc.`), link);
    const browser = await launch();
    try {
        const p = await browser.context.newPage();
        const said = listen(p);
        const expected = await recorderpixels(p, file);
        assert.ok(await playlink(link) === expected, 'the page ends on the recorder\'s picture');
        // Given in the address bar of a page already open, the link plays as well.
        await open(p, server.url);
        await p.evaluate((hash) => { location.hash = hash; }, link.slice(link.indexOf('#')));
        await waitstate(p, /^The end of /, 120000);
        assert.ok(await canvaspixels(p) === expected, 'the link given later ends on the recorder\'s picture');
        assert.deepEqual(said, []);
    } finally {
        await browser.close();
    }
});

// Each a fragment no session comes of, and the start of the line the page says for it.
const badlinks = [
    ['damaged', '#vt1.musl.AAAAAAAAAAAAAAAAAAAA'],
    ['cut short', null],
    ['of a newer format', '#vt9.musl.AAAA'],
    ['not a session at all', '#<img src=x onerror="window.ran=1">'],
];

test('a bad link says one calm line and the toy plays on', async () => {
    const file = path.join(scratch, 'short.txt');
    writeFileSync(file, 'SCENE musl\n0 400 300\n30 600 200\n90 600 200\n');
    const good = execFileSync(recorder, ['--link', file, '--page', server.url], { encoding: 'utf8' }).trim();
    const browser = await launch();
    try {
        for (const [what, fragment] of badlinks) {
            const p = await browser.context.newPage();
            const said = listen(p);
            const hash = fragment ?? good.slice(good.indexOf('#'), -6);
            await p.goto(server.url + hash);
            await waitstate(p, /^This link holds no session to play: /);
            const line = await state(p);
            assert.ok(!line.includes('\n'), `${what}: one line: ${line}`);
            assert.equal(await p.locator('#state *').count(), 0, `${what}: nothing in the line is markup`);
            assert.equal(await p.evaluate(() => window.ran), undefined, `${what}: nothing ran`);
            // The toy plays on, live.
            const box = await p.locator('#canvas').boundingBox();
            await p.mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 2 });
            await p.waitForFunction(() => window.verletFrames > 10, null, { timeout: patience, polling: 20 });
            assert.equal(await state(p), line, `${what}: the line stays`);
            assert.deepEqual(said, [], `${what}: the page complained`);
            console.log(`${what}: ${line}`);
            await p.close();
        }
    } finally {
        await browser.close();
    }
});

test('the README\'s example link plays on the page to the recorder\'s picture of it', async () => {
    const readme = readFileSync(path.join(root, 'README.md'), 'utf8');
    const found = readme.match(/^ {4}(http:\/\/127\.0\.0\.1:8000\/#vt1\.\S+)$/m);
    assert.ok(found, 'the README shows a link');
    const link = server.url + found[1].slice(found[1].indexOf('#'));
    const browser = await launch();
    try {
        const p = await browser.context.newPage();
        const expected = await recorderpixels(p, found[1]);
        assert.ok(await playlink(link) === expected, 'the page ends on the recorder\'s picture');
    } finally {
        await browser.close();
    }
});
