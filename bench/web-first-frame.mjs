// Seconds from a page load to the game's first frame on its canvas, in
// Debian's headless Chromium, each load in a fresh profile context (nothing
// cached), once its window has settled. Prints one line per load: the first
// frame, the script's start and the game's start (code compiled, files in);
// given a bare page's folder, that page's first frame too, loaded in turn
// with the game's so that both see the same load on the machine.
// Usage: node web-first-frame.mjs WEB_BUILD_DIR LOADS [BARE_PAGE_DIR]
import { resolve } from 'node:path';

import { launchBrowser, serveFolder } from '../tests/web/site.mjs';

const loads = Number(process.argv[3] || 5);
const folders = [process.argv[2], process.argv[4]].filter(Boolean).map((f) => resolve(f));
const servers = await Promise.all(folders.map(serveFolder));
const browser = await launchBrowser();

async function firstFrame(server) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    // A new window first loads the browser's own pages (its address bar's),
    // which a player's browser has long done when the game's page opens.
    await new Promise((settled) => setTimeout(settled, 1000));
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction('Module.morvask && Module.morvask.frames >= 1', { timeout: 60000 });
    return await page.evaluate('[Module.morvask.firstFrameAt, Module.morvask.scriptAt, ' +
      'Module.morvask.runtimeAt]');
  } finally {
    await context.close();
  }
}

try {
  for (let i = 0; i < loads; ++i) {
    const at = await firstFrame(servers[0]);
    if (servers[1]) at.push((await firstFrame(servers[1]))[0]);
    console.log(at.map((ms) => (ms / 1000).toFixed(4)).join(' '));
  }
} finally {
  await browser.close();
  servers.forEach((server) => server.close());
}
