// The page's part of the last-frame test (tests/lastframe_test.cpp), which compares what every
// way of playing a session ends on:
//   node lastframe.js watch FILE PREFIX
//     the page served two ways (by web/serve.py, isolated from other origins, and from the make
//     web-dist folder by a plain server) watches the session FILE, chosen with the Watch button,
//     to its end; the canvas it holds there goes to PREFIX-isolated.png and PREFIX-plain.png;
//   node lastframe.js play FOLDER
//     the page played by mouse and keys, with two restarts, a pause, steps and play
//     again, paused on an odd count of frames and saved; FOLDER gets the canvas (played.png) and
//     both downloads (verlet-toy-session.txt, verlet-toy-last-10s.gif).
// A failure says what it was on standard error, with status 1.
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { dist, launch, listen, serve, servestatic } from './browser.js';
import { frames, odd, open, patience, reached, savefiles, settled } from './played.js';

// The canvas the page shows, on black, as a PNG.
async function canvaspng(p) {
    const url = await p.evaluate(() => {
        const canvas = document.getElementById('canvas');
        const copy = document.createElement('canvas');
        [copy.width, copy.height] = [canvas.width, canvas.height];
        const context = copy.getContext('2d');
        context.fillStyle = '#000';
        context.fillRect(0, 0, copy.width, copy.height);
        context.drawImage(canvas, 0, 0);
        return copy.toDataURL('image/png');
    });
    return Buffer.from(url.slice(url.indexOf(',') + 1), 'base64');
}

const state = (p) => p.locator('#state').textContent();

function waitstate(p, pattern, timeout = patience) {
    return p.waitForFunction((source) => new RegExp(source).test(document.getElementById('state').textContent),
        pattern.source, { timeout, polling: 20 });
}

// The page at `where` watching `file` to its end; the picture it holds there.
async function watch(browser, where, file) {
    const p = await browser.context.newPage();
    const said = listen(p);
    try {
        await open(p, where);
        const [chooser] = await Promise.all([p.waitForEvent('filechooser'), p.locator('#watch').click()]);
        await chooser.setFiles(file);
        await waitstate(p, /^The end of /, 120000);
        const shown = await canvaspng(p);
        // It holds.
        await p.waitForTimeout(500);
        if (!shown.equals(await canvaspng(p))) throw new Error(`${where}: the end of the session did not hold`);
        if (said.length) throw new Error(`${where} said: ${said.join('; ')}`);
        return shown;
    } finally {
        await p.close();
    }
}

// The pointer across the canvas at height y, in a few steps.
async function across(p, box, y) {
    for (let x = 0; x < 800; x += 80) {
        await p.mouse.move(box.x + x, box.y + y, { steps: 2 });
        await p.waitForTimeout(15);
    }
}

// A session on the page as a player plays it, saved while paused.
async function play(browser, where, folder) {
    const p = await browser.context.newPage();
    const said = listen(p);
    try {
        await open(p, where);
        const box = await p.locator('#canvas').boundingBox();
        await across(p, box, 100);
        await p.keyboard.press('r');
        await across(p, box, 300);
        await p.mouse.move(box.x + 200, box.y + 200, { steps: 4 });
        await p.waitForTimeout(300);
        await p.locator('#restart').click();
        await across(p, box, 450);
        await p.mouse.move(box.x + 600, box.y + 500, { steps: 4 });
        await p.waitForTimeout(300);
        await p.keyboard.press('Space');
        await waitstate(p, /^Paused$/);
        const paused = await settled(p);
        // Moves while paused reach no frame; each step reads the pointer where it is then.
        await across(p, box, 150);
        await p.keyboard.press('.');
        await reached(p, paused + 1);
        await p.mouse.move(box.x + 350, box.y + 250, { steps: 3 });
        await p.locator('#step').click();
        await reached(p, paused + 2);
        await p.mouse.move(box.x + 500, box.y + 380, { steps: 3 });
        await p.keyboard.press('.');
        await reached(p, paused + 3);
        if (await settled(p) !== paused + 3) throw new Error('three steps ran other than three frames');
        // Played on, the pointer moving, then paused where the picture will stand still.
        await p.keyboard.press('Space');
        await waitstate(p, /^$/);
        await across(p, box, 520);
        await p.mouse.move(box.x + 250, box.y + 120, { steps: 6 });
        await reached(p, paused + 60);
        await p.keyboard.press('Space');
        await waitstate(p, /^Paused$/);
        const count = await odd(p, () => p.keyboard.press('.'));
        writeFileSync(path.join(folder, 'played.png'), await canvaspng(p));
        await savefiles(p, () => p.locator('#save').click(), {
            'verlet-toy-session.txt': path.join(folder, 'verlet-toy-session.txt'),
            'verlet-toy-last-10s.gif': path.join(folder, 'verlet-toy-last-10s.gif'),
        });
        if (await frames(p) !== count) throw new Error('frames ran while the paused page saved');
        if (await state(p) !== 'Paused') throw new Error(`the page says "${await state(p)}" after the save`);
        if (said.length) throw new Error(`the page said: ${said.join('; ')}`);
        console.log(`played ${count} frames`);
    } finally {
        await p.close();
    }
}

const [what, ...args] = process.argv.slice(2);
const servers = [];
let browser;
try {
    const isolated = await serve();
    servers.push(isolated.child);
    browser = await launch();
    if (what === 'watch' && args.length === 2) {
        const plain = await servestatic(dist);
        servers.push(plain.child);
        const [file, prefix] = args;
        writeFileSync(`${prefix}-isolated.png`, await watch(browser, isolated.url, file));
        writeFileSync(`${prefix}-plain.png`, await watch(browser, plain.url, file));
    } else if (what === 'play' && args.length === 1) {
        await play(browser, isolated.url, args[0]);
    } else {
        throw new Error('usage: lastframe.js watch FILE PREFIX | play FOLDER');
    }
} catch (e) {
    console.error(e.stack || String(e));
    process.exitCode = 1;
} finally {
    await browser?.close();
    for (const child of servers) child.kill();
}
