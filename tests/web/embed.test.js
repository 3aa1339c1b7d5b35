// The embed on another site's page, in headless Chromium: the host example served from another
// origin drives it by postMessage (pause, step, restart, watching a file and a link, going to a
// frame) and hears its events; the frame gone to is the recorder's picture of it; malformed
// messages are ignored and told once; Tab and Space, the arrows and a finger on the picture never
// scroll the host; the picture takes a whole multiple of its size where the frame holds one.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { dist, launch, listen, pngpixels, serve, servestatic } from './browser.js';
import { grab, patience } from './played.js';

const recorder = process.env.VERLET_RECORDER;
// The screenshots of the embed go here.
const shots = path.resolve(process.env.VERLET_EMBED_SHOTS || 'embed-shots');

let scratch;
let toyserver;
let toy;
let hostserver;
let host;
let browser;
let phone;
let decoder;

// A session of 301 frames, and a link of the page's own with a restart in it (docs/page.md).
const session = 'SCENE glibc\n0 100 100\n40 700 500\n150 60 560\n300 400 300\n';
const link = 'http://127.0.0.1:8000/#vt1.musl.D_QB_ixesv6SX6hjBR95mA0u3tm1iVYg_Hvf6R64s1nagA';

before(async () => {
    assert.ok(recorder, 'VERLET_RECORDER names the desktop build\'s recorder');
    scratch = mkdtempSync(path.join(tmpdir(), 'verlet-embed-'));
    // The toy's site: what make web-dist ships, with a session file of its own.
    const site = path.join(scratch, 'site');
    cpSync(dist, site, { recursive: true });
    writeFileSync(path.join(site, 'session.txt'), session);
    writeFileSync(path.join(scratch, 'session.txt'), session);
    ({ child: toyserver, url: toy } = await serve(site));
    // Another port is another origin: the host example there, its frame naming the toy's site,
    // with room below it to scroll.
    const hostsite = path.join(scratch, 'host');
    mkdirSync(hostsite);
    const example = readFileSync(path.join(site, 'host-example.html'), 'utf8');
    assert.match(example, /src="embed\.html"/, 'the host example frames embed.html');
    writeFileSync(path.join(hostsite, 'index.html'), example.replace('src="embed.html"', `src="${toy}embed.html"`)
        .replace('</body>', '<div style="height: 3000px"></div>\n</body>'));
    ({ child: hostserver, url: host } = await servestatic(hostsite));
    assert.notEqual(new URL(host).origin, new URL(toy).origin);
    browser = await launch({ viewport: { width: 1280, height: 1000 } });
    phone = await launch({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    decoder = await browser.context.newPage();
    mkdirSync(shots, { recursive: true });
});

after(async () => {
    await browser?.close();
    await phone?.close();
    toyserver?.kill();
    hostserver?.kill();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// The host page with every message the top page hears kept in window.heard, from the start.
async function openhost(context) {
    const p = await context.newPage();
    await p.addInitScript(() => {
        if (window.top !== window) return;
        window.heard = [];
        window.addEventListener('message', (e) => window.heard.push({ origin: e.origin, data: e.data }));
    });
    const said = listen(p);
    await p.goto(host);
    const frame = await (await p.locator('#toy').elementHandle()).contentFrame();
    await heard(p, (m) => m.data.event === 'ready', 'ready');
    return { p, frame, said };
}

// Waits until the host has heard a message that `wanted` takes, after the first `from`; returns
// it with its place.
async function heard(p, wanted, what, from = 0) {
    const deadline = Date.now() + patience;
    for (;;) {
        const all = await p.evaluate(() => window.heard);
        const at = all.findIndex((m, i) => i >= from && wanted(m));
        if (at >= 0) return { ...all[at], at };
        assert.ok(Date.now() < deadline, `the host never heard ${what}; it heard ${JSON.stringify(all.slice(from).slice(-8))}`);
        await p.waitForTimeout(50);
    }
}

const count = (p) => p.evaluate(() => window.heard.length);
// Posts the messages to the toy at once, in one task of the host's.
const askall = (p, messages) => p.evaluate(([all, origin]) => all.forEach((m) =>
    document.getElementById('toy').contentWindow.postMessage(m, origin)), [messages, new URL(toy).origin]);
const ask = (p, message) => askall(p, [message]);
const state = (frame) => frame.locator('#state').textContent();

// The recorder's picture after `frames` frames of the session, as white pixels.
async function recorded(frames) {
    const file = path.join(scratch, 'session.txt');
    const png = path.join(scratch, `session${frames}.png`);
    const run = spawnSync(recorder, ['--pointer', file, '--png', png, '--frames', String(frames)],
        { encoding: 'utf8' });
    assert.equal(run.status, 0, `the recorder: ${run.stderr}`);
    return (await pngpixels(decoder, readFileSync(png), 'white')).found;
}

function samepicture(shown, expected, what) {
    const a = new Set(shown), b = new Set(expected);
    const missing = expected.filter((i) => !a.has(i)), stray = shown.filter((i) => !b.has(i));
    assert.ok(missing.length === 0 && stray.length === 0,
        `${what}: ${missing.length} pixels missing, ${stray.length} stray`);
}

// The frame event that tells `frame`, after the message numbered `from`.
const framed = (p, frame, from) =>
    heard(p, (m) => m.data.event === 'frame' && m.data.data.frame === frame, `frame ${frame}`, from);

test('a host of another origin drives the embed by postMessage and hears its events', async () => {
    const { p, frame, said } = await openhost(browser.context);
    try {
        const ready = await heard(p, (m) => m.data.event === 'ready', 'ready');
        assert.equal(ready.origin, new URL(toy).origin, 'ready comes from the toy');
        // Watching a file of the toy's site, by its address: it plays, frames are told as they
        // go, and its end.
        let from = await count(p);
        await ask(p, { method: 'watch', value: 'session.txt' });
        await heard(p, (m) => m.data.event === 'playing', 'playing as the session starts', from);
        const ended = await heard(p, (m) => m.data.event === 'ended', 'the session\'s end', from);
        const told = (await p.evaluate(() => window.heard)).slice(from, ended.at)
            .filter((m) => m.data.event === 'frame').map((m) => m.data.data);
        assert.ok(told.length >= 3, `${told.length} frame events over 3 s of play`);
        assert.ok(told.every((t, i) => i === 0 || t.frame > told[i - 1].frame), 'the frames told go on');
        assert.ok(told.every((t) => t.total === 301), `a session of 301 frames: ${JSON.stringify(told)}`);
        assert.match(await state(frame), /^The end of session\.txt/);
        // Going to a frame shows the recorder's picture of it, paused.
        from = await count(p);
        await ask(p, { method: 'seek', value: 120 });
        await heard(p, (m) => m.data.event === 'paused', 'paused by the move', from);
        await framed(p, 120, from);
        samepicture(await grab(frame), await recorded(121), 'frame 120 gone to');
        // One step, then a restart (paused, it shows its first frame), then play and pause.
        from = await count(p);
        await ask(p, { method: 'step' });
        await framed(p, 121, from);
        samepicture(await grab(frame), await recorded(122), 'frame 121 stepped to');
        from = await count(p);
        await ask(p, { method: 'restart' });
        await framed(p, 0, from);
        samepicture(await grab(frame), await recorded(1), 'frame 0 after the restart');
        from = await count(p);
        await ask(p, { method: 'play' });
        await heard(p, (m) => m.data.event === 'playing', 'playing', from);
        await heard(p, (m) => m.data.event === 'frame' && m.data.data.frame > 20, 'frames played on', from);
        from = await count(p);
        await ask(p, { method: 'pause' });
        await heard(p, (m) => m.data.event === 'paused', 'paused', from);
        await frame.waitForFunction(() => /paused/.test(document.getElementById('state').textContent));
        // Paces asked for one after the other end on the last, whatever came between.
        for (const [asked, persecond] of [[[0.25], 25], [[4, 0.5], 50], [[0.25, 2], 200], [[1], 100]]) {
            await askall(p, asked.map((value) => ({ method: 'setPace', value })));
            await frame.waitForFunction((n) => window.verletProgram['_page_timeline'](3) === n, persecond,
                { timeout: 5000 }).catch(() => assert.fail(`the pace after ${asked.join(' then ')}`));
        }
        // A link, as its whole address or its fragment alone, plays to its end.
        from = await count(p);
        await ask(p, { method: 'watch', value: link });
        await heard(p, (m) => m.data.event === 'ended', 'the link\'s end', from);
        assert.match(await state(frame), /^The end of the shared session/);
        // Each message went to the host that listened, at its origin, and nothing else came.
        const kinds = new Set((await p.evaluate(() => window.heard)).map((m) => m.data.event));
        assert.deepEqual([...kinds].sort(), ['ended', 'frame', 'paused', 'playing', 'ready']);
        assert.deepEqual(said, []);
    } finally {
        await p.close();
    }
});

test('malformed messages are ignored and each kind is told once; a file of another site is refused', async () => {
    const { p, frame, said } = await openhost(browser.context);
    try {
        await ask(p, { method: 'pause' });
        await frame.waitForFunction(() => document.getElementById('state').textContent === 'Paused');
        const shown = await frame.evaluate(() => window.verletFrames);
        // Each twice: no frame runs, nothing moves, and the console hears one line a kind.
        const bad = [
            ['no object', 'step'],
            ['no object', ['step']],
            ['no object', { value: 1 }],
            ['no object', { method: 'step', extra: 1 }],
            ['no such method', { method: 'eval', value: 'alert(1)' }],
            ['no such method', { method: 'toString' }],
            ['a value for step', { method: 'step', value: 3 }],
            ['a pace not offered', { method: 'setPace', value: 3 }],
            ['a pace not offered', { method: 'setPace', value: '1' }],
            ['a frame out of range', { method: 'seek', value: -1 }],
            ['a frame out of range', { method: 'seek', value: 1.5 }],
            ['a frame out of range', { method: 'seek', value: 1e12 }],
            ['a watch of nothing', { method: 'watch', value: '' }],
            ['a watch of nothing', { method: 'watch', value: 'x'.repeat(3 << 20) }],
            ['no such event', { method: 'addEventListener', value: 'keydown' }],
        ];
        for (let round = 0; round < 2; ++round)
            for (const [, message] of bad) await ask(p, message);
        await p.waitForTimeout(500);
        const warned = said.filter((s) => /ignored a message/.test(s));
        // One line a kind: the shape, the method, the event, and each method's value.
        assert.equal(warned.length, 7, `the console heard:\n${warned.join('\n')}`);
        assert.equal(new Set(warned).size, warned.length, 'a line told twice');
        assert.equal(await frame.evaluate(() => window.verletFrames), shown, 'a frame ran');
        assert.equal(await state(frame), 'Paused');
        // A file of another site: one line saying why, and the toy as it was.
        await ask(p, { method: 'watch', value: `${host}index.html` });
        await frame.waitForFunction(() => /must be a file of this site/.test(document.getElementById('state').textContent));
        assert.equal(said.filter((s) => /must be a file of this site/.test(s)).length, 1);
        assert.equal(said.length, warned.length + 1, `the console heard:\n${said.join('\n')}`);
    } finally {
        await p.close();
    }
});

test('Tab puts the focus on the toy, visibly; Space and the arrows go to it and never scroll the host', async () => {
    const { p, frame, said } = await openhost(browser.context);
    try {
        await frame.locator('#controls:not(.waiting)').waitFor({ timeout: patience });
        const scrolled = await p.evaluate(() => window.scrollY);
        await p.keyboard.press('Tab');
        assert.equal(await frame.evaluate(() => document.activeElement && document.activeElement.id), 'canvas');
        const ring = await frame.evaluate(() => {
            const s = getComputedStyle(document.getElementById('canvas'));
            return [s.outlineStyle, s.outlineWidth];
        });
        assert.deepEqual(ring, ['solid', '3px'], 'the focus ring');
        await p.screenshot({ path: path.join(shots, 'embed-focused.png') });
        // With no pointer over it yet, the first Space starts the toy and the second pauses it.
        await p.keyboard.press('Space');
        await heard(p, (m) => m.data.event === 'playing', 'started by Space');
        await p.keyboard.press('Space');
        await frame.waitForFunction(() => document.getElementById('state').textContent === 'Paused', null,
            { timeout: patience });
        await heard(p, (m) => m.data.event === 'paused', 'paused by Space');
        for (const key of ['ArrowDown', 'ArrowRight', 'ArrowUp', 'Space', 'PageDown']) await p.keyboard.press(key);
        await p.waitForTimeout(300);
        assert.equal(await p.evaluate(() => window.scrollY), scrolled, 'the host scrolled');
        // The host itself still scrolls, so the check above could have seen it.
        await p.locator('h1').click();
        await p.keyboard.press('PageDown');
        await p.waitForFunction((y) => window.scrollY > y, scrolled);
        assert.deepEqual(said, []);
    } finally {
        await p.close();
    }
});

// A finger dragged from (x0, y0) to (x1, y1) in the top page's viewport, in a few moves.
async function drag(p, [x0, y0], [x1, y1]) {
    const cdp = await p.context().newCDPSession(p);
    const at = (x, y) => [{ x: Math.round(x), y: Math.round(y) }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(x0, y0) });
    for (let i = 1; i <= 8; ++i) {
        await cdp.send('Input.dispatchTouchEvent',
            { type: 'touchMove', touchPoints: at(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8) });
        await p.waitForTimeout(20);
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await cdp.detach();
    await p.waitForTimeout(300);
}

test('on a phone-sized host, a finger on the picture steers and never scrolls the host; off it, it scrolls', async () => {
    const { p, frame, said } = await openhost(phone.context);
    try {
        await frame.locator('#controls:not(.waiting)').waitFor({ timeout: patience });
        const box = await frame.locator('#canvas').boundingBox();
        const scrolled = await p.evaluate(() => window.scrollY);
        const cx = box.x + box.width / 2;
        await drag(p, [cx, box.y + box.height * 0.8], [cx + 20, box.y + box.height * 0.2]);
        assert.equal(await p.evaluate(() => window.scrollY), scrolled, 'the host scrolled under the finger');
        // It steered: the pointer came, and the frames run.
        await frame.waitForFunction(() => window.verletFrames > 10, null, { timeout: patience });
        const below = await p.locator('[data-method="play"]').boundingBox();
        const [bx, by] = [below.x + below.width / 2, below.y + below.height / 2];
        await drag(p, [bx, by], [bx, by - 250]);
        assert.ok(await p.evaluate(() => window.scrollY) > scrolled, 'a finger off the picture scrolls the host');
        assert.deepEqual(said, []);
    } finally {
        await p.close();
    }
});

// The picture's box in the embed alone at `viewport`, with the room the strip leaves it.
async function embedat(context, viewport, name) {
    const p = await context.newPage();
    const said = listen(p);
    try {
        await p.setViewportSize(viewport);
        await p.goto(`${toy}embed.html`);
        await p.locator('#controls:not(.waiting)').waitFor({ timeout: patience });
        await p.waitForTimeout(200);
        const [box, room, strip] = await p.evaluate(() => ['canvas', 'main', 'footer'].map((s) => {
            const r = document.querySelector(s).getBoundingClientRect();
            return { x: r.x, y: r.y, width: r.width, height: r.height };
        }));
        await p.screenshot({ path: path.join(shots, name) });
        assert.deepEqual(said, []);
        return { box, room, strip };
    } finally {
        await p.close();
    }
}

test('the embed takes a whole multiple of the picture where the frame holds one, else the largest 4:3 that fits', async () => {
    // [viewport, times]: a whole multiple, or 0 for the largest 4:3 the room holds.
    const cases = [
        [{ width: 800, height: 640 }, 1, browser],
        // The embed code's frame, on a touch screen, where the strip's buttons are taller.
        [{ width: 800, height: 648 }, 1, phone],
        [{ width: 1700, height: 1300 }, 2, browser],
        [{ width: 300, height: 225 }, 0, browser],
        [{ width: 800, height: 600 }, 0, browser],
        [{ width: 390, height: 844 }, 0, phone],
    ];
    for (const [viewport, times, where] of cases) {
        const what = `${viewport.width}x${viewport.height}`;
        const { box, room, strip } = await embedat(where.context, viewport, `embed-${what}.png`);
        assert.ok(strip.y + strip.height <= viewport.height + 0.5, `${what}: the strip shows`);
        assert.ok(box.x >= room.x - 0.5 && box.y >= room.y - 0.5 && box.x + box.width <= room.x + room.width + 0.5 &&
            box.y + box.height <= room.y + room.height + 0.5, `${what}: the picture ${JSON.stringify(box)} in ${JSON.stringify(room)}`);
        if (times) {
            assert.deepEqual([box.width, box.height], [800 * times, 600 * times], `${what}: ${times}x`);
        } else {
            assert.ok(room.width < 800 || room.height < 600, `${what}: 1x would fit`);
            assert.ok(Math.abs(box.width * 3 - box.height * 4) <= 4, `${what}: ${box.width}x${box.height} is not 4:3`);
            assert.ok(box.width >= room.width - 2 || box.height >= room.height - 2,
                `${what}: ${box.width}x${box.height} is not the largest in ${room.width}x${room.height}`);
        }
    }
});

test('the embed given a session in its address plays it, and refuses a file of another site', async () => {
    const p = await browser.context.newPage();
    const said = listen(p);
    try {
        await p.goto(`${toy}embed.html?session=session.txt`);
        await p.waitForFunction(() => /^The end of session\.txt/.test(document.getElementById('state').textContent),
            null, { timeout: 60000 });
        samepicture(await grab(p), await recorded(301), 'the session\'s last frame');
        assert.equal(await p.locator('#timebar').getAttribute('class'), '', 'the timeline shows');
        await p.goto(`${toy}embed.html${link.slice(link.indexOf('#'))}`);
        await p.waitForFunction(() => /^The end of the shared session/.test(document.getElementById('state').textContent),
            null, { timeout: 60000 });
        assert.deepEqual(said, []);
        await p.goto(`${toy}embed.html?session=${encodeURIComponent(`${host}index.html`)}`);
        await p.waitForFunction(() => /must be a file of this site/.test(document.getElementById('state').textContent),
            null, { timeout: patience });
        assert.equal(said.length, 1, said.join('\n'));
    } finally {
        await p.close();
    }
});

test('the page copies a one-line embed code that frames the embed', async () => {
    const p = await browser.context.newPage();
    const said = listen(p);
    try {
        await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(toy).origin });
        await p.goto(toy);
        await p.locator('#embedcode').click();
        await p.waitForFunction(() => document.getElementById('saved').textContent === 'Copied the embed code.');
        const code = await p.evaluate(() => navigator.clipboard.readText());
        assert.equal(code, `<iframe src="${toy}embed.html" width="800" height="648" style="border: 0; max-width: 100%" ` +
            'title="verlet-toy"></iframe>');
        // After a link was shared, the embed plays its session.
        await p.evaluate((l) => { document.getElementById('saved').dataset.link = l; }, link);
        await p.locator('#embedcode').click();
        await p.waitForFunction(() => document.getElementById('saved').textContent === 'Copied the embed code.');
        assert.match(await p.evaluate(() => navigator.clipboard.readText()),
            new RegExp(`^<iframe src="${toy}embed\\.html#vt1\\.musl\\.D_QB_[^"]+" width="800"`));
        assert.deepEqual(said, []);
    } finally {
        await p.close();
    }
});
