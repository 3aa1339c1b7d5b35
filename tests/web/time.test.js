// Time in the player's hands on the page, in headless Chromium: the timeline of a watched
// session moved by mouse and by finger shows the very frame the desktop recorder draws; the pace
// buttons change the pace and a session played at a quarter and at twice the pace replays to the
// page's last picture; a session that stepped back and played on replays to it too; a watched
// session's seconds and its end are told on the picture's corner.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launch, listen, pngpixels, serve } from './browser.js';
import { grab, open, patience, savefiles } from './played.js';

const recorder = process.env.VERLET_RECORDER;
const gifcheck = process.env.VERLET_GIFCHECK;

let server;
let base;
let browser;
let phone;
let decoder;
let scratch;

before(async () => {
    assert.ok(recorder, 'VERLET_RECORDER names the desktop build\'s recorder');
    ({ child: server, url: base } = await serve());
    browser = await launch({ viewport: { width: 1280, height: 800 } });
    phone = await launch({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    decoder = await browser.context.newPage();
    scratch = mkdtempSync(path.join(tmpdir(), 'verlet-time-'));
});

after(async () => {
    await browser?.close();
    await phone?.close();
    server?.kill();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// The recorder's picture after `frames` frames of the pointer file `file` (all of them without),
// as white pixels.
async function recorded(file, frames) {
    const png = `${file}${frames ?? ''}.png`;
    const run = spawnSync(recorder, ['--pointer', file, '--png', png,
        ...(frames ? ['--frames', String(frames)] : [])], { encoding: 'utf8' });
    assert.equal(run.status, 0, `the recorder on ${file}: ${run.stderr}`);
    return (await pngpixels(decoder, readFileSync(png), 'white')).found;
}

function samepicture(shown, expected, what) {
    const a = new Set(shown), b = new Set(expected);
    const missing = expected.filter((i) => !a.has(i)), stray = shown.filter((i) => !b.has(i));
    assert.ok(missing.length === 0 && stray.length === 0,
        `${what}: ${missing.length} pixels missing, ${stray.length} stray`);
}

// Where the program's session stands: the frame shown, the first and last reached, the pace.
const where = (p) => p.evaluate(async () => {
    const { program } = await import('./program.js');
    const q = program();
    return [0, 1, 2, 3].map((w) => q['_page_timeline'](w));
});

// Two screen frames, so the canvas shows what the program did at the first.
const twoframes = (p) => p.evaluate(() => new Promise((done) =>
    requestAnimationFrame(() => requestAnimationFrame(done))));

// Plays `text` as a session file dropped on the page, until the page holds its last frame.
async function watchtext(p, text) {
    await p.evaluate((t) => {
        const data = new DataTransfer();
        data.items.add(new File([t], 'watched.txt', { type: 'text/plain' }));
        document.querySelector('main').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true }));
    }, text);
    await p.waitForFunction(() => /^The end of watched\.txt/.test(document.getElementById('state').textContent),
        null, { timeout: 60000, polling: 50 });
}

// After a move of the timeline: waits until it holds, paused, and returns the frame it shows.
async function heldframe(p, held = /paused/) {
    await p.waitForFunction((source) => new RegExp(source).test(document.getElementById('state').textContent),
        held.source, { timeout: patience });
    let last = -1;
    for (;;) {
        await twoframes(p);
        const [shown] = await where(p);
        if (shown === last) return shown;
        last = shown;
    }
}

// Moves the mouse onto the whole CSS pixel nearest the middle of picture pixel (x, y), and returns
// the picture pixel under it: the picture fills the room, so a picture pixel is seldom a CSS pixel.
async function pointnear(p, x, y, steps) {
    const box = await p.locator('#canvas').boundingBox();
    const cx = Math.round(box.x + (x + 0.5) * box.width / 800);
    const cy = Math.round(box.y + (y + 0.5) * box.height / 600);
    await p.mouse.move(cx, cy, { steps });
    return [Math.floor((cx - box.x) * 800 / box.width), Math.floor((cy - box.y) * 600 / box.height)];
}

const session = 'SCENE glibc\n0 100 100\n40 700 500\n150 60 560\n300 400 300\n';

test('the timeline dragged by mouse shows the frame the recorder draws for it', async () => {
    const file = path.join(scratch, 'dragged.txt');
    writeFileSync(file, session);
    const p = await browser.context.newPage();
    const said = listen(p);
    try {
        await open(p, base);
        await watchtext(p, session);
        const [, first, last] = await where(p);
        assert.deepEqual([first, last], [0, 300], 'the timeline spans the session');
        const bar = await p.locator('#timeline').boundingBox();
        const y = bar.y + bar.height / 2;
        await p.mouse.move(bar.x + bar.width * 0.9, y);
        await p.mouse.down();
        await p.mouse.move(bar.x + bar.width * 0.5, y, { steps: 5 });
        await p.mouse.move(bar.x + bar.width * 0.3, y, { steps: 5 });
        await p.mouse.up();
        const shown = await heldframe(p);
        assert.ok(shown > 20 && shown < 200, `the drag reached frame ${shown}`);
        samepicture(await grab(p), await recorded(file, shown + 1), `frame ${shown} dragged to`);
        // The arrow key on the focused bar moves it one frame on.
        await p.locator('#timeline').focus();
        await p.keyboard.press('ArrowRight');
        await p.waitForFunction((n) => Number(document.getElementById('timeline').value) === n, shown + 1);
        const next = await heldframe(p);
        assert.equal(next, shown + 1, 'the arrow key moved one frame');
        samepicture(await grab(p), await recorded(file, next + 1), `frame ${next} by the arrow key`);
        // Played on, End on the bar shows the last frame, pausing on the way if it comes before.
        await p.locator('#pause').click();
        await p.waitForFunction(() => !/paused/.test(document.getElementById('state').textContent), null,
            { timeout: patience });
        await p.locator('#timeline').focus();
        await p.keyboard.press('End');
        await p.waitForFunction(() => /paused|^The end/.test(document.getElementById('state').textContent),
            null, { timeout: patience });
        assert.equal(await heldframe(p, /paused|^The end/), 300, 'End on the bar');
        samepicture(await grab(p), await recorded(file, 301), 'the last frame by End');
        assert.deepEqual(said, []);
    } finally {
        await p.close();
    }
});

test('the timeline moved by a finger on a phone-sized page shows the frame the recorder draws', async () => {
    const file = path.join(scratch, 'touched.txt');
    writeFileSync(file, session);
    const p = await phone.context.newPage();
    const said = listen(p);
    try {
        await open(p, base);
        await watchtext(p, session);
        const bar = await p.locator('#timeline').boundingBox();
        assert.ok(bar.height >= 44, `the timeline is ${bar.height} px tall for a finger`);
        await p.touchscreen.tap(bar.x + bar.width * 0.4, bar.y + bar.height / 2);
        const shown = await heldframe(p);
        assert.ok(shown > 40 && shown < 250, `the finger reached frame ${shown}`);
        samepicture(await grab(p), await recorded(file, shown + 1), `frame ${shown} touched`);
        assert.deepEqual(said, []);
    } finally {
        await p.close();
    }
});

// Pauses the live page and saves what was played; the recorder's PNG of it must be the canvas.
// With `gifname`, the GIF saved too must be the tail of the recorder's and end on its picture of
// the GIF's last frame: the canvas's, where the session's last frame is even.
async function savematches(p, name, gifname) {
    await p.keyboard.press('Space');
    await p.waitForFunction(() => document.getElementById('state').textContent === 'Paused', null,
        { timeout: patience });
    await twoframes(p);
    const shown = await grab(p);
    const file = path.join(scratch, name);
    const files = { 'verlet-toy-session.txt': file };
    if (gifname) files['verlet-toy-last-10s.gif'] = path.join(scratch, gifname);
    await savefiles(p, () => p.locator('#save').click(), files);
    samepicture(shown, await recorded(file), `the recorder's PNG of ${name}`);
    const text = readFileSync(file, 'utf8');
    if (gifname) gifmatches(file, text, path.join(scratch, gifname));
    return text;
}

// The page's GIF of the session in `file` against the recorder's GIF of it and its PNG of the
// GIF's last frame, by the checker with giflib.
function gifmatches(file, text, gif) {
    assert.ok(gifcheck, 'VERLET_GIFCHECK names the desktop build\'s GIF checker');
    const lines = text.trim().split('\n');
    const last = Number(lines[lines.length - 1].split(' ')[0]);
    // The GIFs show the even frames counted from 0.
    const upto = last - last % 2 + 1;
    const run = spawnSync(recorder, ['--pointer', file, '--gif', `${gif}.r.gif`, '--frames',
        String(upto), '--png', `${gif}.r.png`], { encoding: 'utf8' });
    assert.equal(run.status, 0, `the recorder on ${file}: ${run.stderr}`);
    const check = spawnSync(gifcheck, [gif, `${gif}.r.gif`, `${gif}.r.png`], { encoding: 'utf8' });
    assert.equal(check.status, 0, `the GIF of ${file}: ${check.stdout}${check.stderr}`);
}

test('the pace buttons slow and quicken the toy, and the session replays to the page\'s picture', async () => {
    const p = await browser.context.newPage();
    const said = listen(p);
    try {
        await open(p, base);
        const box = await p.locator('#canvas').boundingBox();
        assert.equal(await p.locator('#pace').textContent(), '1\u00d7');
        for (const [button, times, word, persecond] of [['#slower', 2, '\u00bc\u00d7', 25],
            ['#faster', 3, '2\u00d7', 200]]) {
            for (let i = 0; i < times; ++i) await p.locator(button).click();
            await p.waitForFunction((w) => document.getElementById('pace').textContent === w, word,
                { timeout: patience });
            assert.equal((await where(p))[3], persecond, `the pace after ${button}`);
            const [before] = await where(p);
            await p.mouse.move(box.x + 150 + persecond, box.y + 450, { steps: 6 });
            await p.waitForTimeout(1000);
            const [now] = await where(p);
            // A second's frames, give or take a slow machine's.
            assert.ok(now - before > persecond * 0.3 && now - before < persecond * 1.5,
                `${now - before} frames in a second at ${word}`);
        }
        await savematches(p, 'paced.txt');
        assert.deepEqual(said, []);
    } finally {
        await p.close();
    }
});

test('stepped back and played on, the saved session replays to the page\'s picture', async () => {
    const p = await browser.context.newPage();
    const said = listen(p);
    try {
        await open(p, base);
        const box = await p.locator('#canvas').boundingBox();
        await p.mouse.move(box.x + 200, box.y + 400, { steps: 4 });
        await p.waitForTimeout(500);
        await p.keyboard.press('Space');
        await p.waitForFunction(() => document.getElementById('state').textContent === 'Paused', null,
            { timeout: patience });
        await twoframes(p);
        const [paused] = await where(p);
        for (let i = 0; i < 10; ++i) await p.locator('#back').click();
        for (let i = 0; i < 10; ++i) await p.keyboard.press('ArrowLeft');
        // A plain function: a promise returned would count as true at once.
        await p.waitForFunction((n) => window.verletProgram['_page_timeline'](0) === n, paused - 20,
            { timeout: patience });
        // Playing on from there, under another pointer.
        await p.keyboard.press('Space');
        const [x, y] = await pointnear(p, 650, 120, 6);
        assert.ok(Math.abs(x - 650) <= 1 && Math.abs(y - 120) <= 1, `the pointer came to (${x}, ${y})`);
        await p.waitForTimeout(500);
        const text = await savematches(p, 'back.txt', 'back.gif');
        // The save is the session as it was played: a BACK line for each frame gone back to, in
        // order, and the frames played on read the pointer at its new place.
        const lines = text.trim().split('\n');
        const backs = lines.filter((l) => l.startsWith('BACK ')).map((l) => Number(l.slice(5)));
        assert.deepEqual(backs, Array.from({ length: 20 }, (_, i) => paused - 1 - i),
            `the BACK lines, in:\n${text}`);
        assert.ok(lines.some((l) => Number(l.split(' ')[0]) >= paused - 1),
            `the frames gone back from are kept, in:\n${text}`);
        assert.ok(lines[lines.length - 1].endsWith(` ${x} ${y}`), `the pointer played on at (${x}, ${y}), in:\n${text}`);
        // Watched on the page, it ends on the recorder's picture of it too.
        await watchtext(p, text);
        await twoframes(p);
        samepicture(await grab(p), await recorded(path.join(scratch, 'back.txt')), 'back.txt watched');
        assert.deepEqual(said, []);
    } finally {
        await p.close();
    }
});

// The live page played past frame 250 under the pointer and paused; the frame it shows.
async function playedpaused(p) {
    await open(p, base);
    const box = await p.locator('#canvas').boundingBox();
    await p.mouse.move(box.x + box.width * 0.4, box.y + box.height / 2, { steps: 4 });
    await p.waitForFunction(() => window.verletFrames > 250, null, { timeout: patience, polling: 20 });
    await p.keyboard.press('Space');
    await p.waitForFunction(() => document.getElementById('state').textContent === 'Paused', null,
        { timeout: patience });
    await twoframes(p);
    return (await where(p))[0];
}

// The frames a press held for `held` ms may go back at most: one at once and one every 33 ms
// after the first 500, as a held key with no repeat seen yet. A busy machine's timers come late,
// never early.
const mostback = (held) => 2 + Math.floor((held - 500) / 33);

// The Back button held by mouse steps back as a held key does: one frame at once, none more
// before the keyboard's repeat delay (half a second, as no key has been held), then 30 a second,
// until it is let go or the pointer leaves it.
test('the Back button held by mouse repeats as a held key does, until let go or left', async () => {
    const p = await browser.context.newPage();
    const said = listen(p);
    const shownnow = async () => (await where(p))[0];
    try {
        const paused = await playedpaused(p);
        const back = await p.locator('#back').boundingBox();
        const [x, y] = [back.x + back.width / 2, back.y + back.height / 2];
        await p.mouse.move(x, y);
        const down = Date.now();
        await p.mouse.down();
        await p.waitForFunction(async (n) => {
            const { program } = await import('./program.js');
            return program()['_page_timeline'](0) <= n;
        }, paused - 1, { timeout: patience, polling: 10 });
        const first = await shownnow();
        if (Date.now() - down < 450)
            assert.equal(first, paused - 1, 'one frame back at once, before the delay');
        await p.waitForTimeout(Math.max(0, down + 1500 - Date.now()));
        await p.mouse.up();
        const held = Date.now() - down;
        await twoframes(p);
        const gone = paused - await shownnow();
        assert.ok(gone >= 6 && gone <= mostback(held),
            `held ${held} ms, it went back ${gone} frames (at most ${mostback(held)})`);
        await p.waitForTimeout(400);
        assert.equal(await shownnow(), paused - gone, 'let go, it went back no further');
        // Held again, then the pointer slides off it.
        await p.mouse.down();
        await p.waitForTimeout(900);
        await p.mouse.move(x, back.y - 80, { steps: 2 });
        await twoframes(p);
        const left = await shownnow();
        assert.ok(left < paused - gone - 3, `held again it went back from ${paused - gone} to ${left}`);
        await p.waitForTimeout(400);
        assert.equal(await shownnow(), left, 'left, it went back no further');
        await p.mouse.up();
        assert.equal(await p.locator('#state').textContent(), 'Paused');
        assert.deepEqual(said, []);
    } finally {
        await p.close();
    }
});

// A finger held on the Back button of a phone-sized page repeats the same way, the browser
// taking the long touch for no menu of its own, and lifted it stops.
test('the Back button held by a finger on a phone-sized page repeats until lifted', async () => {
    const p = await phone.context.newPage();
    const said = listen(p);
    try {
        const paused = await playedpaused(p);
        const back = await p.locator('#back').boundingBox();
        const finger = [{ x: back.x + back.width / 2, y: back.y + back.height / 2 }];
        const touch = await phone.context.newCDPSession(p);
        const down = Date.now();
        await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: finger });
        await p.waitForTimeout(1500);
        await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
        const held = Date.now() - down;
        await twoframes(p);
        const gone = paused - (await where(p))[0];
        assert.ok(gone >= 6 && gone <= mostback(held),
            `held ${held} ms, it went back ${gone} frames (at most ${mostback(held)})`);
        await p.waitForTimeout(400);
        assert.equal((await where(p))[0], paused - gone, 'lifted, it went back no further');
        assert.deepEqual(said, []);
    } finally {
        await p.close();
    }
});

// While a session is watched the picture's corner says how far it has played and how long it
// lasts, then that it ended, telling a touch screen to tap and the rest to click; the line of
// keys below the picture names the keys of time too.
for (const [who, act] of [['a desktop', 'Click'], ['a phone', 'Tap']]) {
    test(`watched on ${who}, the picture's corner says how far and how long, then that it ended`, async () => {
        const p = await (act === 'Tap' ? phone : browser).context.newPage();
        const said = listen(p);
        try {
            await open(p, base);
            await p.evaluate(() => {
                window.statesaid = [];
                const state = document.getElementById('state');
                new MutationObserver(() => window.statesaid.push(state.textContent))
                    .observe(state, { childList: true, characterData: true, subtree: true });
            });
            // Its last frame is frame 300, at 3 s: the seconds played reach 3 as it ends.
            await watchtext(p, session);
            const lines = [...new Set(await p.evaluate(() => window.statesaid))];
            const watching = lines.filter((l) => l.startsWith('Watching'));
            for (const l of watching)
                assert.match(l, new RegExp(`^Watching watched\\.txt \\([0-3] of 3 s\\)\\. ${act} the picture to play\\.$`),
                    `${who}: ${l}`);
            // Each second once, in order; the last frame, at 3 s, may end the file as it comes.
            const seconds = watching.map((l) => Number(l.match(/\((\d) of/)[1]));
            assert.ok([[0, 1, 2], [0, 1, 2, 3]].some((told) => JSON.stringify(told) === JSON.stringify(seconds)),
                `${who}: the seconds told, in ${JSON.stringify(lines)}`);
            assert.equal(lines[lines.length - 1], `The end of watched.txt. ${act} the picture or press a key to play.`);
            // On the picture's top left corner, inside it, and cut off nowhere.
            const [state, picture, box] = await p.evaluate(() => {
                const s = document.getElementById('state');
                return [s.getBoundingClientRect().toJSON(), document.getElementById('canvas').getBoundingClientRect().toJSON(),
                    { scroll: s.scrollWidth, client: s.clientWidth }];
            });
            assert.ok(state.left >= picture.left && state.top >= picture.top && state.right <= picture.right &&
                state.bottom <= picture.bottom && state.left - picture.left < 20 && state.top - picture.top < 20,
                `${who}: the state at ${JSON.stringify(state)}, the picture at ${JSON.stringify(picture)}`);
            assert.ok(box.scroll <= box.client, `${who}: the state is cut off: ${JSON.stringify(box)}`);
            const help = (await p.locator('#help').textContent()).replace(/\s+/g, ' ');
            for (const key of ['Space pauses and resumes', 'right arrow steps on', 'left arrow steps back',
                '+ and \u2212 set the pace', 'R restarts'])
                assert.ok(help.includes(key), `${who}: the keys line "${help}" says nothing of "${key}"`);
            assert.deepEqual(said, []);
        } finally {
            await p.close();
        }
    });
}
