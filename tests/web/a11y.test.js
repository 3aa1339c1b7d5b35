// The page for a keyboard, a screen reader and a player who wants less motion, in headless
// Chromium: axe-core finds nothing on each page in each mode, at the normal size, at twice the
// zoom and on a phone; the live region says each change of state; the keyboard alone starts the
// toy, whose frames are then the desktop's with the pointer never come (the recorder's PNG of
// the saved file is the page's picture); with less motion asked for, the first frame holds
// until Play whatever the pointer does.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { launch, listen, pngpixels, serve } from './browser.js';
import { frames, grab, patience, savefiles, settled } from './played.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const axejs = path.join(here, 'node_modules', 'axe-core', 'axe.min.js');
const recorder = process.env.VERLET_RECORDER;
// Set to a folder to keep screenshots of the page there.
const shots = process.env.VERLET_WEB_SHOTS;

// The pages a player may be shown: the address under the site's root, and what shows once the
// program is the page's.
const pages = [
    ['the page', '', '#controls:not(.waiting)'],
    ['the embed', 'embed.html', '#controls:not(.waiting)'],
];

// The player's wish about motion, as Chromium emulates it.
const motions = [
    ['default', 'no-preference'],
    ['reduced motion', 'reduce'],
];

// The screens: a desktop's, a 1280x720 screen at 200 % zoom (a CSS viewport of 640x360 at two
// device pixels a CSS pixel), and a phone's.
const screens = [
    ['a desktop', { viewport: { width: 1280, height: 800 } }],
    ['200 % zoom', { viewport: { width: 640, height: 360 }, deviceScaleFactor: 2 }],
    ['a phone', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true }],
];

let server;
let base;
let scratch;
const browsers = new Map();

before(async () => {
    assert.ok(recorder, 'VERLET_RECORDER names the desktop build\'s recorder');
    ({ child: server, url: base } = await serve());
    scratch = mkdtempSync(path.join(tmpdir(), 'verlet-a11y-'));
    for (const [name, options] of screens) browsers.set(name, await launch(options));
});

after(async () => {
    for (const b of browsers.values()) await b.close();
    server?.kill();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// A new page on `screen`, with the player's wish about motion, opened at `address` once `ready`
// shows; no pointer comes.
async function opened(screen, motion, address = '', ready = pages[0][2]) {
    const p = await browsers.get(screen).context.newPage();
    const said = listen(p);
    await p.emulateMedia({ reducedMotion: motion });
    await p.goto(base + address);
    await p.locator(ready).waitFor({ timeout: patience });
    // Everything the live region has said since the program told its first state, in order.
    await p.waitForFunction(() => document.getElementById('announce').textContent !== '', null,
        { timeout: patience });
    await p.evaluate(() => {
        const region = document.getElementById('announce');
        window.verletHeard = [region.textContent];
        new MutationObserver(() => window.verletHeard.push(region.textContent))
            .observe(region, { childList: true, characterData: true, subtree: true });
    });
    return { p, said };
}

async function axeviolations(p) {
    await p.addScriptTag({ path: axejs });
    return p.evaluate(async () => {
        const found = await window.axe.run(document, { resultTypes: ['violations'] });
        return found.violations.map((v) =>
            `${v.id} (${v.help}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
    });
}

async function screenshot(p, name) {
    if (shots) await p.screenshot({ path: path.join(shots, name) });
}

for (const [pagename, address, ready] of pages) {
    for (const [motionname, motion] of motions) {
        for (const [screen] of screens) {
            test(`axe-core finds no violation on ${pagename}, ${motionname}, on ${screen}`, async () => {
                const { p, said } = await opened(screen, motion, address, ready);
                assert.deepEqual(await axeviolations(p), [], `${pagename}, ${motionname}, ${screen} before the start`);
                // Started and paused: the words and controls of a toy that has played.
                await p.keyboard.press('Space');
                await p.waitForFunction(() => window.verletFrames > 10, null, { timeout: patience, polling: 20 });
                await p.keyboard.press('Space');
                await settled(p);
                assert.deepEqual(await axeviolations(p), [], `${pagename}, ${motionname}, ${screen} paused`);
                await screenshot(p, `a11y-${pagename}-${motion}-${screen}.png`.replace(/[ %]+/g, '-'));
                assert.deepEqual(said, []);
                await p.close();
            });
        }
    }
}

// The example page around the embed, a host's page: axe-core in it and in the toy's frame.
for (const [motionname, motion] of motions) {
    for (const screen of ['a desktop', 'a phone']) {
        test(`axe-core finds no violation on the host example, ${motionname}, on ${screen}`, async () => {
            const p = await browsers.get(screen).context.newPage();
            const said = listen(p);
            await p.emulateMedia({ reducedMotion: motion });
            await p.goto(base + 'host-example.html');
            await p.frameLocator('#toy').locator('#controls:not(.waiting)').waitFor({ timeout: patience });
            for (const frame of p.frames()) await frame.addScriptTag({ path: axejs });
            const found = await p.evaluate(async () => {
                const all = await window.axe.run(document, { resultTypes: ['violations'] });
                return all.violations.map((v) =>
                    `${v.id} (${v.help}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
            });
            assert.deepEqual(found, [], `the host example, ${motionname}, ${screen}`);
            await screenshot(p, `a11y-host-${motion}-${screen}.png`.replace(/[ %]+/g, '-'));
            // axe-core talks to its copy in the frame by postMessage, which the toy ignores as
            // no command of its own, saying so once.
            assert.deepEqual(said.filter((s) => !/ignored a message from its host: it is no \{method, value\} object/.test(s)), []);
            await p.close();
        });
    }
}

// Waits until the live region has said `text` (a string, or a pattern), and returns what it
// said in all.
async function heard(p, text, what) {
    const source = text instanceof RegExp ? text.source : `^${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`;
    try {
        await p.waitForFunction((s) => window.verletHeard.some((t) => new RegExp(s).test(t)), source,
            { timeout: patience, polling: 20 });
    } catch {
        assert.fail(`${what}: the live region never said ${text}; it said ${JSON.stringify(await p.evaluate(() => window.verletHeard))}`);
    }
    return p.evaluate(() => window.verletHeard);
}

test('the live region says the start, pause, play, a watched session and its end, and a save and a link', async () => {
    const { p, said } = await opened('a desktop', 'no-preference');
    assert.equal(await p.locator('#announce').getAttribute('aria-live'), 'polite');
    const steps = [
        ['Space starts', () => p.keyboard.press('Space'), 'Playing'],
        ['Space pauses', () => p.keyboard.press('Space'), 'Paused'],
        ['Space goes on', () => p.keyboard.press('Space'), 'Playing'],
        ['a chosen file', async () => {
            const file = path.join(scratch, 'watched.txt');
            writeFileSync(file, 'SCENE glibc\n0 100 100\n40 700 500\n120 50 580\n');
            await p.locator('#sessionfile').setInputFiles(file);
        }, 'Watching watched.txt. Click the picture to play.'],
        ['its end', async () => {}, 'The end of watched.txt. Click the picture or press a key to play.'],
        ['a key hands the pointer back', () => p.keyboard.press('x'),
            'Move the pointer over the picture, or press Space or Play, to start.'],
        ['Play from the keyboard', () => p.locator('#pause').press('Enter'), 'Playing'],
        ['a save', async () => {
            // Something of the new session played, to be saved.
            const from = await frames(p);
            await p.waitForFunction((n) => window.verletFrames > n + 10, from, { timeout: patience, polling: 20 });
            await p.locator('#save:not(.waiting)').waitFor({ timeout: patience });
            await savefiles(p, () => p.locator('#save').press('Enter'), {
                'verlet-toy-session.txt': path.join(scratch, 'said.txt'),
            });
        }, 'Saved verlet-toy-session.txt and verlet-toy-last-10s.gif.'],
        ['a link', () => p.locator('#share').press('Enter'), /^(Copied|Made) a link of [\d,]+ characters\.$/],
    ];
    let count = 1;
    for (const [what, act, text] of steps) {
        await act();
        const all = await heard(p, text, what);
        // Said once, and nothing said between the changes: no frame's worth of news.
        assert.ok(all.length <= count + 2, `${what}: the region said ${JSON.stringify(all.slice(count))}`);
        count = all.length;
    }
    assert.deepEqual(said, []);
    await p.close();
});

// The white pixels of a PNG file.
async function pngwhite(p, file) {
    return (await pngpixels(p, readFileSync(file), 'white')).found;
}

// The ways a keyboard alone starts the toy: keys pressed from a page no pointer has come to.
const keyboardstarts = [
    ['Tab to the picture, then Space', ['Tab to canvas', 'Space']],
    ['Tab to the picture, then Enter', ['Tab to canvas', 'Enter']],
    ['Tab to Play, then Enter', ['Tab to pause', 'Enter']],
    ['Tab to Play, then Space', ['Tab to pause', 'Space']],
    ['R', ['r']],
];

async function presskeys(p, keys) {
    for (const key of keys) {
        const to = key.match(/^Tab to (\w+)$/);
        if (!to) {
            await p.keyboard.press(key);
            continue;
        }
        for (let tabs = 0; tabs < 20; ++tabs) {
            await p.keyboard.press('Tab');
            if (await p.evaluate((id) => document.activeElement.id === id, to[1])) break;
        }
        assert.equal(await p.evaluate(() => document.activeElement.id), to[1], `Tab never reached #${to[1]}`);
        assert.equal(await p.evaluate(() => getComputedStyle(document.activeElement).outlineStyle), 'solid',
            `#${to[1]} shows no focus ring`);
    }
}

for (const [how, keys] of keyboardstarts) {
    test(`the keyboard alone starts the toy: ${how}; its frames read the pointer at 0, 0 as the desktop's`, async () => {
        const { p, said } = await opened('a desktop', 'no-preference');
        await p.waitForTimeout(300);
        assert.equal(await frames(p), 0, `${how}: frames ran before a key`);
        await presskeys(p, keys);
        await p.waitForFunction(() => window.verletFrames > 50, null, { timeout: patience, polling: 20 });
        assert.equal(await p.locator('#invite').isVisible(), false, `${how}: the invitation stayed`);
        assert.equal(await p.locator('#pause').textContent(), 'Pause', `${how}: the button still says Play`);
        // Paused by a key on the body, saved by a key on the button: still no pointer.
        await p.evaluate(() => document.activeElement.blur());
        await p.keyboard.press('Space');
        const count = await settled(p);
        const file = path.join(scratch, `keyboard-${keys.join('-').replace(/\W+/g, '')}.txt`);
        await savefiles(p, () => p.locator('#save').press('Enter'), { 'verlet-toy-session.txt': file });
        const lines = readFileSync(file, 'utf8').trim().split('\n');
        assert.equal(lines[0], 'SCENE musl', `${how}: the file's scene`);
        for (const line of lines.slice(1))
            assert.match(line, /^\d+ 0 0$/, `${how}: a read where no pointer was: ${line}`);
        assert.equal(Number(lines[lines.length - 1].split(' ')[0]), count - 1, `${how}: the file's last frame`);
        const png = `${file}.png`;
        const run = spawnSync(recorder, ['--pointer', file, '--png', png], { encoding: 'utf8' });
        assert.equal(run.status, 0, `${how}: the recorder: ${run.stderr}`);
        const expected = await pngwhite(p, png);
        const shown = (await grab(p));
        assert.deepEqual(shown.sort((a, b) => a - b), expected.sort((a, b) => a - b),
            `${how}: the page's picture after ${count} frames is not the recorder's`);
        assert.deepEqual(said, []);
        await p.close();
    });
}

test('the step key before the start runs the first frame and holds it, paused', async () => {
    const { p, said } = await opened('a desktop', 'no-preference');
    await p.keyboard.press('.');
    await p.waitForFunction(() => window.verletFrames === 1, null, { timeout: patience, polling: 20 });
    assert.equal(await settled(p), 1, 'the step ran more than one frame');
    await heard(p, 'Paused', 'the step');
    assert.deepEqual(said, []);
    await p.close();
});

// With less motion asked for, the pointer over the picture starts nothing: only Play does.
const plays = [
    ['a click on Play', (p) => p.locator('#pause').click()],
    ['Space', (p) => p.keyboard.press('Space')],
    ['Enter', (p) => p.keyboard.press('Enter')],
];

for (const [how, play] of plays) {
    test(`with reduced motion the first frame holds over a second of the pointer until ${how}`, async () => {
        const { p, said } = await opened('a desktop', 'reduce');
        assert.equal(await p.locator('#pause').textContent(), 'Play');
        assert.match(await p.locator('#invite').textContent(), /press Play/);
        await heard(p, 'Paused on the first frame. Press Play or Space to start.', 'reduced motion');
        const box = await p.locator('#canvas').boundingBox();
        const counts = [];
        for (let i = 0; i < 12; ++i) {
            await p.mouse.move(box.x + 100 + 50 * i, box.y + 100 + 30 * i, { steps: 2 });
            counts.push(await frames(p));
            await p.waitForTimeout(100);
        }
        assert.ok(counts.every((c) => c <= 1), `${how}: frames ran before Play: ${counts}`);
        assert.equal(await p.locator('#invite').isVisible(), true, `${how}: the invitation went`);
        await play(p);
        await p.waitForFunction(() => window.verletFrames > 50, null, { timeout: patience, polling: 20 });
        await heard(p, 'Playing', how);
        assert.equal(await p.locator('#invite').isVisible(), false, `${how}: the invitation stayed`);
        assert.deepEqual(said, []);
        await p.close();
    });
}

test('with reduced motion a session opened before anything played holds on its start until Resume', async () => {
    const { p, said } = await opened('a desktop', 'reduce');
    const file = path.join(scratch, 'held.txt');
    writeFileSync(file, 'SCENE glibc\n0 100 100\n40 700 500\n120 50 580\n');
    await p.locator('#sessionfile').setInputFiles(file);
    await heard(p, /^Watching held\.txt, paused\./, 'the session held');
    const from = await frames(p);
    await p.waitForTimeout(1000);
    assert.equal(await frames(p), from, 'frames ran before Resume');
    assert.equal(await p.locator('#pause').textContent(), 'Resume');
    await p.locator('#pause').click();
    await heard(p, /^The end of held\.txt\./, 'the session played on');
    assert.deepEqual(said, []);
    await p.close();
});

test('with no wish about motion, the pointer over the picture starts the toy at once', async () => {
    const { p, said } = await opened('a desktop', 'no-preference');
    const box = await p.locator('#canvas').boundingBox();
    await p.mouse.move(box.x + 300, box.y + 200, { steps: 2 });
    await p.waitForFunction(() => window.verletFrames > 50, null, { timeout: patience, polling: 20 });
    assert.deepEqual(said, []);
    await p.close();
});

// Contrast by WCAG's relative luminance, from a computed colour 'rgb(r, g, b)'.
function luminance(colour) {
    const [r, g, b] = colour.match(/\d+(\.\d+)?/g).slice(0, 3).map((c) => {
        const v = Number(c) / 255;
        return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
const contrast = (a, b) => {
    const [l1, l2] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (l1 + 0.05) / (l2 + 0.05);
};

for (const [screen] of screens) {
    test(`on ${screen}, every control is whole, in sight, apart from the others, and stands out by 3:1`, async () => {
        const { p, said } = await opened(screen, 'no-preference');
        // Played and paused, so the save and the share show.
        await p.keyboard.press('Space');
        await p.waitForFunction(() => window.verletFrames > 10, null, { timeout: patience, polling: 20 });
        await p.keyboard.press('Space');
        for (const id of ['save', 'share']) await p.locator(`#${id}:not(.waiting)`).waitFor({ timeout: patience });
        const controls = await p.evaluate(() => {
            const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility === 'visible';
            // The view over the picture only shows it; the canvas below takes the pointer and the focus.
            return [...document.querySelectorAll('button, a[href], input:not([type=file]), canvas:not(#view)')].filter(shown)
                .map((e) => {
                    const r = e.getBoundingClientRect();
                    return { id: e.id || e.textContent, x: r.x, y: r.y, width: r.width, height: r.height,
                        border: getComputedStyle(e).borderTopColor, tag: e.tagName };
                });
        });
        const page = await p.evaluate(() => ({
            width: document.documentElement.clientWidth, scroll: document.documentElement.scrollWidth,
            background: getComputedStyle(document.body).backgroundColor,
            coarse: matchMedia('(pointer: coarse)').matches,
        }));
        assert.ok(page.scroll <= page.width, `${screen}: the page is ${page.scroll} wide in ${page.width}`);
        assert.ok(controls.length >= 10, `${screen}: only ${controls.map((c) => c.id)}`);
        for (const c of controls) {
            assert.ok(c.x >= 0 && c.x + c.width <= page.width + 0.5, `${screen}: #${c.id} is cut off at ${c.x}+${c.width}`);
            if (page.coarse)
                assert.ok(c.width >= 44 && c.height >= 44, `${screen}: #${c.id} is ${c.width}x${c.height}, under a finger's 44`);
            if (c.tag === 'BUTTON')
                assert.ok(contrast(c.border, page.background) >= 3,
                    `${screen}: #${c.id}'s border ${c.border} on ${page.background}`);
        }
        for (const a of controls) {
            for (const b of controls) {
                if (a === b) continue;
                const apart = a.x + a.width <= b.x + 0.5 || b.x + b.width <= a.x + 0.5 ||
                    a.y + a.height <= b.y + 0.5 || b.y + b.height <= a.y + 0.5;
                assert.ok(apart, `${screen}: #${a.id} and #${b.id} overlap`);
            }
        }
        const canvas = controls.find((c) => c.id === 'canvas');
        assert.ok(canvas.width >= page.width / 3, `${screen}: the picture is only ${canvas.width} wide`);
        assert.deepEqual(said, []);
        await p.close();
    });
}
