import { spawn } from 'node:child_process';
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from './browser.js';
const x = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-nolisten', 'unix', '-nolock'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
const display = await new Promise((res) => x.stdio[3].on('data', (d) => res(':' + String(d).trim())));
console.log('display', display);
const dir = mkdtempSync('/tmp/exp/peer-');
copyFileSync('peer/circle.html', path.join(dir, 'index.html'));
const s = await serve(dir);
const profile = mkdtempSync('/tmp/exp/prof-');
const context = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium', headless: false, env: { ...process.env, DISPLAY: display },
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--window-position=0,0', '--window-size=1100,950'],
  viewport: null,
});
const page = context.pages()[0];
await page.goto(s.url);
await page.waitForTimeout(1000);
console.log(await page.evaluate(() => ({ sx: screenX, sy: screenY, ow: outerWidth, oh: outerHeight, iw: innerWidth, ih: innerHeight, dpr: devicePixelRatio })));
const box = await page.locator('canvas').boundingBox();
console.log(box);
await page.mouse.move(box.x + 400, box.y + 300);
await page.waitForTimeout(300);
const spot = spawn('/work/wt-int/build/bench/screen-spot', [], { env: { ...process.env, DISPLAY: display } });
spot.stdout.on('data', (d) => console.log('spot:', String(d).trim()));
const m = await page.evaluate(() => ({ sx: screenX, sy: screenY, ow: outerWidth, oh: outerHeight, iw: innerWidth, ih: innerHeight }));
const left = m.sx + m.ow - m.iw, top = m.sy + m.oh - m.ih;
for (const [dx, dy] of [[0,0],[0,-1],[0,1],[-1,0],[1,0]])
  spot.stdin.write(`LOOK ${Math.round(left + box.x + 400) + dx} ${Math.round(top + box.y + 300) + dy} 41\n`);
await page.waitForTimeout(500);
spawn('import', ['-display', display, '-window', 'root', '/tmp/exp/x.png']);
await page.waitForTimeout(1500);
spot.kill(); await context.close(); s.child.kill(); x.kill(); rmSync(profile, { recursive: true, force: true });
