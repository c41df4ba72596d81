// Seconds from a page load to the game's first frame on its canvas, in
// Debian's headless Chromium, each load in a fresh profile context (nothing
// cached). Prints one number per load.
// Usage: node web-first-frame.mjs WEB_BUILD_DIR LOADS
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(join(dirname(fileURLToPath(import.meta.url)), '../tests/web/'));
const puppeteer = require('puppeteer-core');
const web = resolve(process.argv[2]);
const loads = Number(process.argv[3] || 5);
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.css': 'text/css' };
const server = createServer((request, response) => {
  let path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
  if (path.endsWith('/')) path += 'index.html';
  try {
    const body = readFileSync(join(web, path));
    response.writeHead(200, { 'Content-Type': types[extname(path)] || 'application/octet-stream' });
    response.end(body);
  } catch {
    response.writeHead(404).end();
  }
});
await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--mute-audio'] });
try {
  for (let i = 0; i < loads; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction('Module.morvask && Module.morvask.frames >= 1', { timeout: 60000 });
    console.log((await page.evaluate('Module.morvask.firstFrameAt')) / 1000);
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
