// The page's keys, buttons and replays end to end in headless Chromium, on the page behind
// web/serve.py (isolated from other origins) and from the make web-dist folder on a plain server.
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
import { even, frames, grab, odd, open, patience, reached, savefiles, settled, whensaid } from './played.js';

const recorder = process.env.VERLET_RECORDER;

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

// Saves what was played by `press` and returns the pointer file's path.
async function save(p, press, name) {
    const file = path.join(scratch, name);
    await savefiles(p, press, { 'verlet-toy-session.txt': file });
    return file;
}

const state = (p) => p.locator('#state').textContent();

// Once the save is done, the line beside the button names both files.
async function saidsaved(p) {
    await p.waitForFunction(() => !document.getElementById('save').disabled, null, { timeout: patience });
    const line = (await p.locator('#saved').textContent()).replace(/\s+/g, ' ').trim();
    assert.equal(line, 'Saved verlet-toy-session.txt and verlet-toy-last-10s.gif.');
}

for (const [how, where] of [['served isolated', () => base], ['from a plain server', () => plainbase]]) {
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
            // The second restart by the button: clicked, or from the plain server reached with Tab
            // (past the picture, whose keys are the toy's, it is the page's first control) and
            // pressed with Enter, which counts once.
            if (how === 'served isolated') {
                await p.locator('#restart').click();
            } else {
                await p.keyboard.press('Tab');
                assert.equal(await p.evaluate(() => document.activeElement.id), 'canvas');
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
            assert.equal(await p.locator('#pause').textContent(), 'Resume');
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

// A save paused at an even count of frames holds every one of them: the saved file ends at the
// last frame, and the recorder's PNG of it is the page's picture. (Its GIF, of every other frame
// from the first, ends one frame before.)
for (const [how, where] of [['served isolated', () => base], ['from a plain server', () => plainbase]]) {
    test(`${how}, a save paused at an even count of frames holds them all`, async () => {
        const p = await browser.context.newPage();
        const said = listen(p);
        try {
            await open(p, where());
            const box = await p.locator('#canvas').boundingBox();
            await p.mouse.move(box.x + 150, box.y + 450, { steps: 4 });
            await p.waitForTimeout(300);
            await p.keyboard.press('Space');
            await p.waitForFunction(() => document.getElementById('state').textContent === 'Paused', null,
                { timeout: patience });
            const count = await even(p, () => p.keyboard.press('.'));
            const shown = await grab(p);
            const file = await save(p, () => p.locator('#save').click(), `even-${how}.txt`);
            const lines = readFileSync(file, 'utf8').trim().split('\n');
            assert.equal(Number(lines[lines.length - 1].split(' ')[0]), count - 1,
                `the saved file's last frame, paused at ${count} frames`);
            samepicture(shown, await recorded(file), `the recorder's PNG of ${count} frames saved`);
            await saidsaved(p);
            assert.deepEqual(said, []);
        } finally {
            await p.close();
        }
    });
}

// A save asked for while a file plays keeps what was played before the file, and finishes though
// a click on the picture gives the pointer back, and starts a new session, at once. It is asked
// after more than 10 seconds of play, so that making its GIF takes a while.
for (const [how, where] of [['served isolated', () => base], ['from a plain server', () => plainbase]]) {
    test(`${how}, a save asked for while a file plays finishes though the picture is clicked at once`, async () => {
        const file = path.join(scratch, `long-${how}.txt`);
        writeFileSync(file, 'SCENE glibc\n0 100 100\n40 700 500\n3000 50 580\n');
        const p = await browser.context.newPage();
        const said = listen(p);
        try {
            await open(p, where());
            const box = await p.locator('#canvas').boundingBox();
            await p.mouse.move(box.x + 650, box.y + 120, { steps: 4 });
            await reached(p, 1100);
            await p.keyboard.press('Space');
            await p.waitForFunction(() => document.getElementById('state').textContent === 'Paused', null,
                { timeout: patience });
            const count = await settled(p);
            const shown = await grab(p);
            const [chooser] = await Promise.all([p.waitForEvent('filechooser'), p.locator('#watch').click()]);
            await chooser.setFiles(file);
            await p.waitForFunction(() => /^Watching /.test(document.getElementById('state').textContent), null,
                { timeout: patience });
            const saved = await save(p, async () => {
                await p.locator('#save').click();
                await p.mouse.click(box.x + 400, box.y + 300);
            }, `watched-${how}.txt`);
            // The click gave the pointer back.
            await p.waitForFunction(() => document.getElementById('state').textContent === '', null,
                { timeout: patience });
            const lines = readFileSync(saved, 'utf8').trim().split('\n');
            assert.equal(Number(lines[lines.length - 1].split(' ')[0]), count - 1,
                `the saved file's last frame, paused at ${count} frames before the file`);
            samepicture(shown, await recorded(saved), 'the recorder\'s PNG of what was played before the file');
            await saidsaved(p);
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
for (const [how, where] of [['served isolated', () => base], ['from a plain server', () => plainbase]]) {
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
            // The session counts its frames from the click, which this test cannot see exactly; the
            // save holds every one of them, so the page's picture is the recorder's at the file's end.
            samepicture(shown, await recorded(saved), 'the recorder\'s PNG of the session after the replay');
            assert.deepEqual(said, []);
        } finally {
            await p.close();
        }
    });
}

// Before the pointer ever comes over the picture the page holds its first frame. Keys that start
// nothing, pressed then, run no frame; a session file chosen by the keyboard alone (Tab to the
// button, Enter, the file chooser) plays, its own pointer driving it, to the recorder's last
// picture; after it the live toy waits for the pointer again; a file dropped then plays too; and
// once the pointer comes the frames run.
for (const [how, where] of [['served isolated', () => base], ['from a plain server', () => plainbase]]) {
    test(`${how}, before the pointer comes keys that start nothing run no frame, and a session chosen by keyboard or dropped plays to its end`, async () => {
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
            // The keys that start nothing (R, Space, Enter and the step start the toy:
            // a11y.test.js); the pace goes back to 1x.
            for (const key of ['-', '+', ',', 'x', 'Home', 'End']) await p.keyboard.press(key);
            await p.waitForFunction(() => document.getElementById('pace').textContent === '1\u00d7', null,
                { timeout: patience });
            await still('after -, +, the left arrow, x, Home and End');
            // Tab to the button, Enter, and the file chooser.
            for (let i = 0; i < 10 && await p.evaluate(() => document.activeElement.id) !== 'watch'; ++i)
                await p.keyboard.press('Tab');
            assert.equal(await p.evaluate(() => document.activeElement.id), 'watch');
            // Enter on the focused button opens the chooser. Chromium now and then shows none for
            // a key; a player presses again.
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

test('a file that is no session gets a calm line and the toy plays on, and a session past an hour is watched', async () => {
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
        assert.equal(await state(p), 'Could not play empty.txt: it names no frame: nothing was recorded in it.');
        // A file that is no session at all is named so.
        const readme = path.join(scratch, 'README.md');
        writeFileSync(readme, '# verlet-toy\n\nTwenty circles fall.\n');
        await p.locator('#sessionfile').setInputFiles(readme);
        await p.waitForFunction(() => /README/.test(document.getElementById('state').textContent), null,
            { timeout: patience });
        assert.equal(await state(p), 'README.md is not a session file.');
        // A long message wraps on the picture and is never cut off.
        const longname = 'notes-kept-while-watching-the-circles-fall-' + 'and-fall-'.repeat(12) + 'again.md';
        writeFileSync(path.join(scratch, longname), 'Twenty circles fall.\n');
        await p.locator('#sessionfile').setInputFiles(path.join(scratch, longname));
        await p.waitForFunction((n) => document.getElementById('state').textContent.includes(n), longname,
            { timeout: patience });
        assert.equal(await state(p), `${longname} is not a session file.`, 'the message replaces the one before');
        const box = await p.evaluate(() => {
            const s = document.getElementById('state');
            return { scroll: s.scrollWidth, client: s.clientWidth, right: s.getBoundingClientRect().right, page: innerWidth };
        });
        assert.ok(box.scroll <= box.client && box.right <= box.page, `the status box is cut off: ${JSON.stringify(box)}`);
        // The page's reader is the desktop programs': the same files refused in the same words,
        // where they are nearly sessions.
        const refused = [
            ['utf16.txt', Buffer.from('\ufeff0 1 2\n', 'utf16le'), null],
            ['blank.txt', '\n'.repeat(5000) + '0 1 2\n', 'line 1001: more than 1000 lines in a row name no new frame'],
            ['restarts.txt', 'SCENE glibc\n0 400 300\n' + 'RESTART 0\n'.repeat(1001),
                'line 1003: more than 1000 lines in a row name no new frame'],
            ['day.txt', 'SCENE glibc\n0 400 300\nRESTART 8640000\n',
                'line 3: RESTART 8640000 is past a day of play, the longest replay (8640000 frames)'],
        ];
        for (const [name, bytes, why] of refused) {
            writeFileSync(path.join(scratch, name), bytes);
            await p.locator('#sessionfile').setInputFiles(path.join(scratch, name));
            await p.waitForFunction((n) => document.getElementById('state').textContent.includes(n), name,
                { timeout: patience });
            assert.equal(await state(p), why ? `Could not play ${name}: ${why}.` : `${name} is not a session file.`);
        }
        const now = await frames(p);
        await reached(p, now + 30);
        // A session longer than an hour is watched.
        const long = path.join(scratch, 'long.txt');
        writeFileSync(long, 'SCENE glibc\n0 400 300\nRESTART 360000\n361734 300 200\n');
        await p.locator('#sessionfile').setInputFiles(long);
        await p.waitForFunction(() => /long\.txt/.test(document.getElementById('state').textContent), null,
            { timeout: patience });
        assert.match(await state(p), /^Watching long\.txt/);
        assert.deepEqual(said, []);
    } finally {
        await p.close();
    }
});
