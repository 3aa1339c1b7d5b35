// The page's cost, for make bench: the CPU time of all of headless Chromium's processes while it
// shows the page, beside the same browser showing a blank page, and the page's frame rate over
// the same VERLET_WEB_MINUTE seconds (default 60). The same over VERLET_WEB_SECONDS (default 10)
// for the page on a plain static server (the web-dist folder, no isolation headers). Prints
// rows for the bench table.
import { existsSync } from 'node:fs';
import { loadavg } from 'node:os';
import path from 'node:path';
import { cputime, dist, launch, serve, servestatic, site } from './browser.js';

const seconds = Number(process.env.VERLET_WEB_SECONDS || 10);
const minute = Number(process.env.VERLET_WEB_MINUTE || 60);

function row(what, value, target) {
    console.log(`| ${what.padEnd(58)} | ${value.padStart(14)} | ${target.padEnd(8)} |`);
}

for (const file of ['index.html', 'verlet-toy.js', 'verlet-toy.wasm']) {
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
    const measure = async (over = seconds) => {
        await page.waitForTimeout(2000);
        const count = () => page.evaluate(() => ({ frames: window.verletFrames || 0, at: performance.now() }));
        const start = await count();
        const cpu = cputime([server.pid, plainserver.pid]);
        await page.waitForTimeout(over * 1000);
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
    const toy = await measure(minute);
    await page.goto(plainurl);
    await arrive();
    const plain = await measure();
    row(`page frames per second in headless Chromium, ${minute} s`, toy.fps.toFixed(1), '100 +- 0.5');
    row(`page CPU use over those ${minute} s, all of Chromium, % of one core`, `${toy.cpu.toFixed(1)} %`, '<= 10 %');
    row('  the same browser on a blank page', `${blank.cpu.toFixed(1)} %`, '');
    row(`the page from a plain server, frames per second, ${seconds} s`, plain.fps.toFixed(1), '100 +- 0.5');
    row('  its CPU use, all of Chromium, % of one core', `${plain.cpu.toFixed(1)} %`, '<= 10 %');
    row('  load average over the last minute, after these', loadavg()[0].toFixed(2), '');
} finally {
    await browser.close();
    server.kill();
    plainserver.kill();
}
