// Ad-hoc: settled CPU of the three presenters, interleaved.
import { loadavg } from 'node:os';
import { cputime, launch, serve } from './browser.js';
const ours = await serve();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const res = { worker: [], page: [], now: [] };
const loads = [];
for (let run = 0; run < 3; ++run) {
  for (const v of ['worker', 'page', 'now']) {
    const b = await launch({ viewport: { width: 1000, height: 800 } });
    const page = b.context.pages()[0];
    await page.goto(ours.url + (v === 'worker' ? '' : `?present=${v}`));
    await page.waitForFunction(() => window.verletFrames !== undefined, null, { timeout: 30000 });
    const box = await page.locator('#canvas').boundingBox();
    await page.mouse.move(box.x + 400.5, box.y + 300.5);
    await sleep(500);
    await page.mouse.move(box.x + 400.5, box.y + 590.5);
    await sleep(20000);
    loads.push(loadavg()[0]);
    const c0 = cputime([ours.child.pid]); const t0 = performance.now();
    await sleep(6000);
    res[v].push(100 * (cputime([ours.child.pid]) - c0) / ((performance.now() - t0) / 1000));
    await b.close();
  }
}
ours.child.kill();
console.log('load', Math.min(...loads).toFixed(2), Math.max(...loads).toFixed(2));
for (const v in res) console.log(v, res[v].map((x) => x.toFixed(1)).join(' '));
