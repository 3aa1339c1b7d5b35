// The page's keys, buttons and replays end to end in headless Chromium, on the threaded page
// behind web/serve.py and on the one-thread page from the make web-dist folder on a plain server.
// A session with restarts, a pause and steps, by mouse and keyboard and by touch on a phone-sized
// page, is saved while paused, and the desktop recorder's PNG of the saved file must be the page's
// picture pixel for pixel; a file made on the desktop (another scene), chosen or dropped, must
// end on the recorder's PNG of it; a bad file gets a line and changes nothing.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { dist, launch, listen, pngpixels, serve, servestatic } from './browser.js';

const recorder = process.env.VERLET_RECORDER;
// Generous: the machine may be busy with other tests.
const patience = 30000;

let server;
let base;
let plainserver;
let plainbase;
let browser;
let decoder;
let scratch;

before(async () => {
    assert.ok(recorder, 'VERLET_RECORDER names the desktop build\'s recorder');
    ({ child: server, url: base } = await serve());
    ({ child: plainserver, url: plainbase } = await servestatic(dist));
    browser = await launch({ hasTouch: true, viewport: { width: 1280, height: 800 } });
    decoder = await browser.context.newPage();
    scratch = mkdtempSync(path.join(tmpdir(), 'verlet-keys-'));
});

after(async () => {
    await browser?.close();
    for (const child of [server, plainserver]) child?.kill();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// The white pixels of the canvas the page shows, as indices, read through a copy. It runs in the
// page.
function whiteofcanvas() {
    const canvas = document.getElementById('startcanvas') || document.getElementById('canvas');
    const copy = document.createElement('canvas');
    [copy.width, copy.height] = [canvas.width, canvas.height];
    const context = copy.getContext('2d', { willReadFrequently: true });
    context.drawImage(canvas, 0, 0);
    const data = context.getImageData(0, 0, copy.width, copy.height).data;
    const white = [];
    for (let i = 0; i < data.length; i += 4)
        if (data[i] === 255 && data[i + 1] === 255 && data[i + 2] === 255) white.push(i / 4);
    return white;
}

function grab(p) {
    return p.evaluate(whiteofcanvas);
}

// From now on, watches the line under the picture, and reads the canvas in the very moment it
// first says `pattern`: what a person sees beside the words. Returns a function that resolves
// to those white pixels.
async function whensaid(p, pattern) {
    await p.evaluate(([source, reader]) => {
        const said = new RegExp(source);
        const read = new Function(`return (${reader})();`);
        const state = document.getElementById('state');
        window.verletWhenSaid = new Promise((resolve) => {
            const watch = new MutationObserver(() => {
                if (!said.test(state.textContent)) return;
                watch.disconnect();
                resolve(read());
            });
            watch.observe(state, { childList: true, characterData: true, subtree: true });
        });
    }, [pattern.source, whiteofcanvas.toString()]);
    return () => p.evaluate(() => window.verletWhenSaid);
}

// The white pixels of a PNG file, decoded by the browser.
async function pngwhite(file) {
    return (await pngpixels(decoder, readFileSync(file), 'white')).found;
}

// The recorder's picture at the end of the pointer file `file`, or after `frames` frames, as
// white pixels.
async function recorded(file, frames) {
    const png = `${file}${frames ?? ''}.png`;
    const run = spawnSync(recorder, ['--pointer', file, '--png', png,
        ...(frames ? ['--frames', String(frames)] : [])], { encoding: 'utf8' });
    assert.equal(run.status, 0, `the recorder on ${file}: ${run.stderr}`);
    return pngwhite(png);
}

function samepicture(shown, expected, what) {
    const a = new Set(shown), b = new Set(expected);
    const missing = expected.filter((i) => !a.has(i)), stray = shown.filter((i) => !b.has(i));
    const at = (i) => `(${i % 800},${Math.floor(i / 800)})`;
    assert.ok(missing.length === 0 && stray.length === 0,
        `${what}: ${missing.length} pixels missing (${missing.slice(0, 3).map(at)}), ` +
        `${stray.length} stray (${stray.slice(0, 3).map(at)})`);
}

const frames = (p) => p.evaluate(() => window.verletFrames);

// Opens the page, waits until its controls show (the program is the page's for good) and brings
// the pointer over the picture, where the frames start.
async function open(p, where) {
    await p.goto(where);
    await p.locator('#controls:not(.waiting)').waitFor({ timeout: patience });
    const box = await p.locator('#canvas').boundingBox();
    await p.mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 2 });
    await p.waitForFunction(() => window.verletFrames > 10, null, { timeout: patience, polling: 20 });
}

// Waits until the count of frames on the canvas settles, and returns it.
async function settled(p) {
    let last = await frames(p);
    for (;;) {
        await p.waitForTimeout(300);
        const now = await frames(p);
        if (now === last) return now;
        last = now;
    }
}

// Waits until the paused page has run `count` frames in all.
function reached(p, count) {
    return p.waitForFunction((n) => window.verletFrames >= n, count, { timeout: patience, polling: 20 });
}

// The page saves an odd number of frames, so its GIF ends on its last frame: a paused page with
// an even count steps once more with `step`. Returns the count.
async function odd(p, step) {
    const count = await settled(p);
    if (count % 2 === 1) return count;
    await step();
    await reached(p, count + 1);
    return settled(p);
}

// Saves what was played by `press` and returns the pointer file's path.
async function save(p, press, name) {
    const downloads = [];
    p.on('download', (d) => downloads.push(d));
    await press();
    const deadline = Date.now() + patience;
    while (!downloads.some((d) => d.suggestedFilename() === 'verlet-toy-session.txt') && Date.now() < deadline)
        await p.waitForTimeout(50);
    const d = downloads.find((d) => d.suggestedFilename() === 'verlet-toy-session.txt');
    assert.ok(d, 'the session file was downloaded');
    const file = path.join(scratch, name);
    await d.saveAs(file);
    return file;
}

const state = (p) => p.locator('#state').textContent();

for (const [how, where] of [['threaded', () => base], ['on one thread', () => plainbase]]) {
    test(`${how}, keys and buttons restart, pause and step, and the saved session replays to the page's picture`, async () => {
        const p = await browser.context.newPage();
        const said = listen(p);
        try {
            await open(p, where());
            const box = await p.locator('#canvas').boundingBox();
            await p.mouse.move(box.x + 200, box.y + 400, { steps: 4 });
            await p.waitForTimeout(300);
            await p.keyboard.press('r');
            await p.mouse.move(box.x + 600, box.y + 150, { steps: 4 });
            await p.waitForTimeout(300);
            // The second restart by the button: clicked, or on one thread reached with Tab (it is
            // the page's first control) and pressed with Enter, which counts once.
            if (how === 'threaded') {
                await p.locator('#restart').click();
            } else {
                await p.keyboard.press('Tab');
                assert.equal(await p.evaluate(() => document.activeElement.id), 'restart');
                await p.keyboard.press('Enter');
                await p.evaluate(() => document.activeElement.blur());
            }
            await p.mouse.move(box.x + 420, box.y + 330, { steps: 4 });
            await p.waitForTimeout(300);
            // Paused by the key: the page says so, and no frame runs.
            await p.mouse.move(box.x + 900, box.y + 330);
            await p.keyboard.press('Space');
            await p.waitForFunction(() => document.getElementById('state').textContent === 'Paused', null,
                { timeout: patience });
            assert.equal(await p.locator('#pause').textContent(), 'Go on');
            const paused = await settled(p);
            const still = await grab(p);
            await p.waitForTimeout(500);
            assert.equal(await frames(p), paused, 'frames ran while paused');
            samepicture(await grab(p), still, 'the paused picture');
            // Three steps: '.', the right arrow and the button, one frame each.
            await p.keyboard.press('.');
            await reached(p, paused + 1);
            await p.keyboard.press('ArrowRight');
            await reached(p, paused + 2);
            await p.locator('#step').click();
            await reached(p, paused + 3);
            assert.equal(await settled(p), paused + 3, 'three steps ran three frames');
            // Space on the focused Pause button counts once: the page goes on, then pauses again.
            await p.locator('#pause').focus();
            await p.keyboard.press('Space');
            await p.waitForFunction(() => document.getElementById('state').textContent === '', null,
                { timeout: patience });
            await reached(p, paused + 20);
            await p.keyboard.press('Space');
            await p.waitForFunction(() => document.getElementById('state').textContent === 'Paused', null,
                { timeout: patience });
            const count = await odd(p, () => p.keyboard.press('.'));
            const shown = await grab(p);
            const file = await save(p, () => p.locator('#save').click(), `${how}.txt`);
            const text = readFileSync(file, 'utf8');
            assert.match(text, /^SCENE musl\n/);
            assert.equal(text.match(/^RESTART \d+$/gm)?.length, 2, `two restarts in:\n${text}`);
            const lines = text.trim().split('\n');
            assert.equal(Number(lines[lines.length - 1].split(' ')[0]), count - 1, 'the saved file\'s last frame');
            samepicture(shown, await recorded(file), 'the recorder\'s PNG of the saved session');
            // Played again on the page, dropped on it, the file ends on the same picture, and the
            // page says so only once it shows it.
            const saidend = await whensaid(p, /^The end of dropped\.txt/);
            await p.evaluate((t) => {
                const data = new DataTransfer();
                data.items.add(new File([t], 'dropped.txt', { type: 'text/plain' }));
                document.querySelector('main').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true }));
            }, text);
            await p.waitForFunction(() => /^The end of dropped\.txt/.test(document.getElementById('state').textContent),
                null, { timeout: 60000, polling: 50 });
            samepicture(await saidend(), shown, 'the picture as the page said its own save ended');
            samepicture(await grab(p), shown, 'the page\'s replay of its own save');
            assert.deepEqual(said, []);
        } finally {
            await p.close();
        }
    });
}

test('on a phone-sized touch page the buttons are a finger high, and a tapped session replays to the page\'s picture', async () => {
    const phone = await launch({ hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 } });
    try {
        const p = phone.context.pages()[0] || await phone.context.newPage();
        const said = listen(p);
        await open(p, plainbase);
        for (const id of ['restart', 'pause', 'step', 'watch']) {
            const box = await p.locator(`#${id}`).boundingBox();
            assert.ok(box.height >= 44 && box.width >= 44, `#${id} is ${box.width}x${box.height}`);
        }
        const box = await p.locator('#canvas').boundingBox();
        await p.touchscreen.tap(box.x + box.width * 0.7, box.y + box.height * 0.8);
        await p.waitForTimeout(300);
        await p.locator('#restart').tap();
        await p.waitForTimeout(300);
        await p.locator('#pause').tap();
        await p.waitForFunction(() => document.getElementById('state').textContent === 'Paused', null,
            { timeout: patience });
        const paused = await settled(p);
        await p.locator('#step').tap();
        await reached(p, paused + 1);
        await odd(p, () => p.locator('#step').tap());
        const shown = await grab(p);
        const file = await save(p, () => p.locator('#save').tap(), 'phone.txt');
        assert.equal(readFileSync(file, 'utf8').match(/^RESTART \d+$/gm)?.length, 1);
        samepicture(shown, await recorded(file), 'the recorder\'s PNG of the tapped session');
        assert.deepEqual(said, []);
    } finally {
        await phone.close();
    }
});

// A desktop session (glibc's scene) with a restart, chosen with the button on both pages: R
// starts it over, it ends on the recorder's picture of it and holds there, and a click on the
// picture gives the pointer back, the save recording afresh from there.
for (const [how, where] of [['threaded', () => base], ['on one thread', () => plainbase]]) {
    test(`${how}, a desktop session chosen with the button plays to the recorder's last picture`, async () => {
        const file = path.join(scratch, `desktop-${how}.txt`);
        writeFileSync(file, 'SCENE glibc\n0 100 100\n40 700 500\nRESTART 90\n100 300 200 310 210\n' +
            '150 50 580\n249 50 580\n');
        const expected = await recorded(file);
        const p = await browser.context.newPage();
        const said = listen(p);
        try {
            await open(p, where());
            const [chooser] = await Promise.all([p.waitForEvent('filechooser'), p.locator('#watch').click()]);
            await chooser.setFiles(file);
            await p.waitForFunction(() => /^Watching /.test(document.getElementById('state').textContent), null,
                { timeout: patience });
            const saidend = await whensaid(p, /^The end of /);
            await p.keyboard.press('r');
            await p.waitForFunction(() => /^The end of /.test(document.getElementById('state').textContent), null,
                { timeout: 60000, polling: 50 });
            samepicture(await saidend(), expected, 'the picture as the page said the desktop session ended');
            samepicture(await grab(p), expected, 'the end of the desktop session');
            // It holds.
            await p.waitForTimeout(500);
            samepicture(await grab(p), expected, 'the held picture');
            const box = await p.locator('#canvas').boundingBox();
            await p.mouse.click(box.x + 400, box.y + 300);
            await p.waitForFunction(() => document.getElementById('state').textContent === '', null,
                { timeout: patience });
            const from = await frames(p);
            await reached(p, from + 60);
            await p.keyboard.press('Space');
            const count = await settled(p);
            const shown = await grab(p);
            const saved = await save(p, () => p.locator('#save').click(), `afresh-${how}.txt`);
            const text = readFileSync(saved, 'utf8');
            assert.match(text, /^SCENE musl\n/);
            const last = Number(text.trim().split('\n').pop().split(' ')[0]);
            assert.ok(last < count - 100, `the save after the replay ends at frame ${last} of ${count}`);
            // The session counts its frames from the click, which this test cannot see exactly, and
            // the page saves an odd number of them: the page's picture is the recorder's at the
            // file's end, or one frame past it under the same reads.
            const atend = await recorded(saved);
            const onemore = await recorded(saved, last + 2);
            const a = new Set(shown);
            const same = (expected) => expected.length === shown.length && expected.every((i) => a.has(i));
            assert.ok(same(atend) || same(onemore), 'the recorder\'s PNG of the session after the replay');
            assert.deepEqual(said, []);
        } finally {
            await p.close();
        }
    });
}

// Before the pointer ever comes over the picture the page holds its first frame. Keys pressed
// then change nothing and run no frame; a session file chosen by the keyboard alone (Tab to the
// button, Enter, the file chooser) plays, its own pointer driving it, to the recorder's last
// picture; after it the live toy waits for the pointer again; a file dropped then plays too; and
// once the pointer comes the frames run.
for (const [how, where] of [['threaded', () => base], ['on one thread', () => plainbase]]) {
    test(`${how}, before the pointer comes keys run no frame, and a session chosen by keyboard or dropped plays to its end`, async () => {
        const file = path.join(scratch, `early-${how}.txt`);
        const text = 'SCENE glibc\n0 100 100\n40 700 500\nRESTART 90\n100 300 200 310 210\n' +
            '150 50 580\n249 50 580\n';
        writeFileSync(file, text);
        const expected = await recorded(file);
        const p = await browser.context.newPage();
        const said = listen(p);
        // The count of frames stays where it is for a second.
        const still = async (what) => {
            const from = await frames(p);
            for (let i = 0; i < 10; ++i) {
                await p.waitForTimeout(100);
                assert.equal(await frames(p), from, `${what}: frames ran before the pointer came`);
            }
        };
        try {
            await p.goto(where());
            await p.locator('#controls:not(.waiting)').waitFor({ timeout: patience });
            assert.equal(await frames(p), 0);
            await p.keyboard.press('r');
            await p.keyboard.press('Space');
            await p.waitForFunction(() => document.getElementById('state').textContent === 'Paused', null,
                { timeout: patience });
            await p.keyboard.press('.');
            await p.keyboard.press('Space');
            await p.waitForFunction(() => document.getElementById('state').textContent === '', null,
                { timeout: patience });
            await still('after R, Space, . and Space');
            // Tab to the button, Enter, and the file chooser.
            for (let i = 0; i < 10 && await p.evaluate(() => document.activeElement.id) !== 'watch'; ++i)
                await p.keyboard.press('Tab');
            assert.equal(await p.evaluate(() => document.activeElement.id), 'watch');
            // Enter on the focused button opens the chooser. On a threaded page that is still
            // handing over, Chromium now and then shows none for a key; a player presses again.
            let chooser = null;
            for (let tries = 0; !chooser && tries < 3; ++tries) {
                const opened = p.waitForEvent('filechooser', { timeout: 5000 }).catch(() => null);
                await p.locator('#watch').press('Enter');
                chooser = await opened;
                if (!chooser) console.log(`Enter on the focused button opened no chooser (try ${tries + 1})`);
            }
            assert.ok(chooser, 'Enter on the focused button never opened the file chooser');
            const saidchosen = await whensaid(p, /^The end of /);
            await chooser.setFiles(file);
            await p.waitForFunction(() => /^The end of /.test(document.getElementById('state').textContent), null,
                { timeout: 60000, polling: 50 });
            samepicture(await saidchosen(), expected, 'the picture as the page said the chosen session ended');
            samepicture(await grab(p), expected, 'the end of the session chosen before the pointer came');
            // A key other than R gives the pointer back: the live toy starts afresh, and waits for it.
            await p.evaluate(() => document.activeElement.blur());
            await p.keyboard.press('x');
            await p.waitForFunction(() => document.getElementById('state').textContent === '', null,
                { timeout: patience });
            await still('after the chosen session');
            const saidend = await whensaid(p, /^The end of dropped\.txt/);
            await p.evaluate((t) => {
                const data = new DataTransfer();
                data.items.add(new File([t], 'dropped.txt', { type: 'text/plain' }));
                document.querySelector('main').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true }));
            }, text);
            await p.waitForFunction(() => /^The end of dropped\.txt/.test(document.getElementById('state').textContent),
                null, { timeout: 60000, polling: 50 });
            samepicture(await saidend(), expected, 'the picture as the page said the dropped session ended');
            samepicture(await grab(p), expected, 'the end of the session dropped before the pointer came');
            await p.keyboard.press('x');
            await p.waitForFunction(() => document.getElementById('state').textContent === '', null,
                { timeout: patience });
            await still('after the dropped session');
            const from = await frames(p);
            const box = await p.locator('#canvas').boundingBox();
            await p.mouse.move(box.x + 300, box.y + 200, { steps: 4 });
            await reached(p, from + 30);
            assert.deepEqual(said, []);
        } finally {
            await p.close();
        }
    });
}

test('a file that is no session gets a calm line and the toy plays on', async () => {
    const p = await browser.context.newPage();
    const said = listen(p);
    try {
        await open(p, plainbase);
        const bad = path.join(scratch, 'notes.txt');
        writeFileSync(bad, 'SCENE glibc\n0 100 100\nhello there\n');
        await p.locator('#sessionfile').setInputFiles(bad);
        await p.waitForFunction(() => document.getElementById('state').textContent !== '', null,
            { timeout: patience });
        assert.match(await state(p), /^Could not play notes\.txt: line 3: /);
        const empty = path.join(scratch, 'empty.txt');
        writeFileSync(empty, '# nothing\n');
        await p.locator('#sessionfile').setInputFiles(empty);
        await p.waitForFunction(() => /empty/.test(document.getElementById('state').textContent), null,
            { timeout: patience });
        assert.equal(await state(p), 'Could not play empty.txt: it names no frame.');
        const now = await frames(p);
        await reached(p, now + 30);
        assert.deepEqual(said, []);
    } finally {
        await p.close();
    }
});
