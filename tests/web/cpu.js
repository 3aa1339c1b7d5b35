// The page's cost, for make bench: the CPU time of all of headless Chromium's processes while it
// shows the page, beside the same browser showing a blank page, and the page's frame rate over
// the same seconds, beside how many bare 10 ms waits a worker of the same browser manages in a
// second (the ceiling a busy machine leaves). The same for the page on a plain static server
// (the web-dist folder, no isolation headers), where it runs on one thread. Prints rows for the
// bench table.
import { existsSync } from 'node:fs';
import { loadavg } from 'node:os';
import path from 'node:path';
import { cputime, dist, launch, serve, servestatic, site } from './browser.js';

const seconds = Number(process.env.VERLET_WEB_SECONDS || 10);

function row(what, value, target) {
    console.log(`| ${what.padEnd(58)} | ${value.padStart(14)} | ${target.padEnd(8)} |`);
}

for (const file of ['index.html', 'verlet-toy.js', 'verlet-toy.wasm', 'verlet-toy-nothreads.wasm']) {
    if (!existsSync(path.join(site, file))) {
        console.error(`${file} missing in ${site}: run make web-bundle`);
        process.exit(1);
    }
}
if (!existsSync(dist)) {
    console.error(`${dist} missing: run make web-dist`);
    process.exit(1);
}

const { child: server, url } = await serve();
const { child: plainserver, url: plainurl } = await servestatic(dist);
const browser = await launch();
try {
    const page = browser.context.pages()[0] || await browser.context.newPage();
    // The share of one core the browser spends over the coming seconds, and the frames the page
    // counted meanwhile; the server's own time is left out.
    const measure = async () => {
        await page.waitForTimeout(2000);
        const count = () => page.evaluate(() => ({ frames: window.verletFrames || 0, at: performance.now() }));
        const start = await count();
        const cpu = cputime([server.pid, plainserver.pid]);
        await page.waitForTimeout(seconds * 1000);
        const used = cputime([server.pid, plainserver.pid]) - cpu;
        const end = await count();
        const elapsed = (end.at - start.at) / 1000;
        return { cpu: 100 * used / elapsed, fps: (end.frames - start.frames) / elapsed };
    };
    // The page holds its first frame until the pointer first comes over the canvas: it comes to
    // the centre once the program listens, and stays.
    const arrive = async () => {
        await page.waitForFunction(() => window.verletFrames !== undefined, null, { timeout: 30000 });
        const box = await page.locator('#canvas').boundingBox();
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    };
    await page.goto('about:blank');
    const blank = await measure();
    await page.goto(url);
    await arrive();
    const toy = await measure();
    await page.goto(plainurl);
    await arrive();
    const single = await measure();
    // A worker that only waits 10 ms at a time on shared memory, as the program's pause does,
    // counting its waits in window.verletFrames; isolated like the page, so it may share memory.
    await page.route(`${url}waits.html`, (route) => route.fulfill({
        contentType: 'text/html',
        headers: { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' },
        body: `<!DOCTYPE html><script>
            const count = new Int32Array(new SharedArrayBuffer(8));
            const source = 'onmessage = (e) => { const a = new Int32Array(e.data); ' +
                'for (;;) { Atomics.wait(a, 0, 0, 10); Atomics.add(a, 1, 1); } };';
            new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })))
                .postMessage(count.buffer);
            Object.defineProperty(window, 'verletFrames', { get: () => Atomics.load(count, 1) });
            </script>`,
    }));
    await page.goto(`${url}waits.html`);
    const waits = await measure();
    row(`page frames per second in headless Chromium, ${seconds} s`, toy.fps.toFixed(1), '>= 97');
    row('  bare 10 ms waits per second in a worker of that browser', waits.fps.toFixed(1), '');
    row('page CPU use, all of Chromium, % of one core', `${toy.cpu.toFixed(1)} %`, '<= 10 %');
    row('  the same browser on a blank page', `${blank.cpu.toFixed(1)} %`, '');
    row(`one-thread page (plain server) frames per second, ${seconds} s`, single.fps.toFixed(1), '>= 90');
    row('one-thread page CPU use, all of Chromium, % of one core', `${single.cpu.toFixed(1)} %`, '<= 15 %');
    row('  load average over the last minute, after these', loadavg()[0].toFixed(2), '');
} finally {
    await browser.close();
    server.kill();
    plainserver.kill();
}
