// Seconds from a page load to the game's first frame on its canvas, in
// Debian's headless Chromium, each load in a fresh profile context (nothing
// cached), once its window has settled. Prints one line per load: the first
// frame, the script's start and the game's start (code compiled, files in).
// Usage: node web-first-frame.mjs WEB_BUILD_DIR LOADS
import { resolve } from 'node:path';

import { launchBrowser, serveFolder } from '../tests/web/site.mjs';

const web = resolve(process.argv[2]);
const loads = Number(process.argv[3] || 5);
const server = await serveFolder(web);
const browser = await launchBrowser();
try {
  for (let i = 0; i < loads; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    // A new window first loads the browser's own pages (its address bar's),
    // which a player's browser has long done when the game's page opens.
    await new Promise((settled) => setTimeout(settled, 1000));
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction('Module.morvask && Module.morvask.frames >= 1', { timeout: 60000 });
    const at = await page.evaluate('[Module.morvask.firstFrameAt, Module.morvask.scriptAt, ' +
      'Module.morvask.runtimeAt]');
    console.log(at.map((ms) => (ms / 1000).toFixed(4)).join(' '));
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
