// Writes the README's picture of the page on a phone: the web build served by web/serve.py,
// opened in headless Chromium at 390x844 with touch, a finger held on the canvas for a few
// seconds so the pile gathers there, then a screenshot.
//   make web-bundle web-test-deps && node tests/web/phone.js docs/page-phone.png
import path from 'node:path';
import { launch, serve } from './browser.js';

const out = path.resolve(process.argv[2] || 'page-phone.png');
const server = await serve();
const browser = await launch({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
try {
    const page = await browser.context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.verletFrames !== undefined, null, { timeout: 120000, polling: 50 });
    await page.locator('#save').waitFor({ state: 'visible' });
    // The pointer a little left of and below the centre: the pull leads there and the pile
    // settles against the bottom wall, as a player's finger would leave it. The frames start
    // as it comes.
    const box = await page.locator('#canvas').boundingBox();
    await page.mouse.move(box.x + box.width * 0.35, box.y + box.height * 0.7);
    await page.waitForFunction((n) => window.verletFrames > n, 400, { timeout: 60000, polling: 50 });
    await page.screenshot({ path: out });
    console.log(out);
} finally {
    await browser.close();
    server.child.kill();
}
