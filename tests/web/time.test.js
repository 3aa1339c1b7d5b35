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
async function savematches(p, name) {
    await p.keyboard.press('Space');
    await p.waitForFunction(() => document.getElementById('state').textContent === 'Paused', null,
        { timeout: patience });
    await twoframes(p);
    const shown = await grab(p);
    const file = path.join(scratch, name);
    await savefiles(p, () => p.locator('#save').click(), { 'verlet-toy-session.txt': file });
    samepicture(shown, await recorded(file), `the recorder's PNG of ${name}`);
    return readFileSync(file, 'utf8');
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
        await p.waitForFunction(async (n) => {
            const { program } = await import('./program.js');
            return program()['_page_timeline'](0) === n;
        }, paused - 20, { timeout: patience });
        // Playing on from there, under another pointer.
        await p.keyboard.press('Space');
        const [x, y] = await pointnear(p, 650, 120, 6);
        assert.ok(Math.abs(x - 650) <= 1 && Math.abs(y - 120) <= 1, `the pointer came to (${x}, ${y})`);
        await p.waitForTimeout(500);
        const text = await savematches(p, 'back.txt');
        // The save is of the frames shown: those gone back from are left out, and the frames
        // played on read the pointer at its new place.
        const lines = text.trim().split('\n');
        assert.ok(lines[lines.length - 1].endsWith(` ${x} ${y}`), `the pointer played on at (${x}, ${y}), in:\n${text}`);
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
