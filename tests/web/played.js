// What the tests that play the page share: its count of frames, waiting on it, the canvas's
// pixels, and the files a save downloads.
import assert from 'node:assert/strict';

// Generous: the machine may be busy with other tests.
export const patience = 30000;

export const frames = (p) => p.evaluate(() => window.verletFrames);

// The white pixels of the canvas the page shows, as indices, read through a copy.
export function grab(p) {
    return p.evaluate(() => {
        const canvas = document.getElementById('canvas');
        const copy = document.createElement('canvas');
        [copy.width, copy.height] = [canvas.width, canvas.height];
        const context = copy.getContext('2d', { willReadFrequently: true });
        context.drawImage(canvas, 0, 0);
        const data = context.getImageData(0, 0, copy.width, copy.height).data;
        const white = [];
        for (let i = 0; i < data.length; i += 4)
            if (data[i] === 255 && data[i + 1] === 255 && data[i + 2] === 255) white.push(i / 4);
        return white;
    });
}

// Opens the page, waits until its controls show (the program is the page's for good) and brings
// the pointer over the picture, where the frames start.
export async function open(p, where) {
    await p.goto(where);
    await p.locator('#controls:not(.waiting)').waitFor({ timeout: patience });
    const box = await p.locator('#canvas').boundingBox();
    await p.mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 2 });
    await p.waitForFunction(() => window.verletFrames > 10, null, { timeout: patience, polling: 20 });
}

// Waits until the count of frames on the canvas settles, and returns it.
export async function settled(p) {
    let last = await frames(p);
    for (;;) {
        await p.waitForTimeout(300);
        const now = await frames(p);
        if (now === last) return now;
        last = now;
    }
}

// Waits until the paused page has run `count` frames in all.
export function reached(p, count) {
    return p.waitForFunction((n) => window.verletFrames >= n, count, { timeout: patience, polling: 20 });
}

// A paused page whose count of frames is not odd (parity 1) or even (parity 0) steps once more
// with `step`. Returns the count. A GIF ends on the session's last frame when it is odd.
async function parity(p, step, wanted) {
    const count = await settled(p);
    if (count % 2 === wanted) return count;
    await step();
    await reached(p, count + 1);
    return settled(p);
}

export const odd = (p, step) => parity(p, step, 1);
export const even = (p, step) => parity(p, step, 0);

// Saves what was played by `press` and keeps each download `to` names, by the name the page
// gives it, at the path given there.
export async function savefiles(p, press, to) {
    const downloads = [];
    p.on('download', (d) => downloads.push(d));
    await press();
    const wanted = Object.keys(to);
    const come = () => wanted.every((name) => downloads.some((d) => d.suggestedFilename() === name));
    const deadline = Date.now() + patience;
    while (!come() && Date.now() < deadline) await p.waitForTimeout(50);
    for (const name of wanted) {
        const d = downloads.find((d) => d.suggestedFilename() === name);
        assert.ok(d, `${name} was downloaded`);
        await d.saveAs(to[name]);
    }
}
