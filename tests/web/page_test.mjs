// The page in Debian's headless Chromium: the title, a walk to the village
// elder that looks pixel for pixel as morvask-script paints it after the same
// keys and seed, music once the first key is pressed, and the errors of a
// missing and a damaged archive.
// Usage: node page_test.mjs WEB_BUILD_DIR MORVASK_SCRIPT
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { launchBrowser, serveFolder } from './site.mjs';

const [web, script] = process.argv.slice(2).map((p) => resolve(p));
const work = mkdtempSync(join(tmpdir(), 'morvask-web-'));
const seed = 21;
const keys = ['space', 'right', 'right', 'right', 'right', 'right', 'up'];
const pressed = { space: 'Space', right: 'ArrowRight', up: 'ArrowUp' };

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures++;
}

// The build folder as a site, as make web-serve serves it.
const server = await serveFolder(web);
const site = `http://127.0.0.1:${server.address().port}/`;

const browser = await launchBrowser();

// A page whose archive request gets `archive` instead (null: a 404).
async function open(query, archive) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => check(false, `no script error on the page (${e.message})`));
  if (archive !== undefined) {
    await page.setRequestInterception(true);
    page.on('request', (r) => {
      if (!r.url().endsWith('/Morvask/Morvask.dat')) return r.continue();
      return archive === null ? r.respond({ status: 404, body: '' }) : r.respond({ status: 200, body: archive });
    });
  }
  await page.goto(site + query);
  return page;
}

const morvask = (page, what) => page.evaluate(`Module.morvask.${what}`);

async function play() {
  const page = await open(`?seed=${seed}`);
  // The title shows a second after the first frame: then the game waits for Space.
  await page.waitForFunction('Module.morvask.frames >= 2 && Module.morvask.soundsIn', { timeout: 30000 });
  for (const key of keys) await page.keyboard.press(pressed[key]);
  const png = (await page.evaluate(() => document.getElementById('canvas').toDataURL('image/png')))
    .replace(/^data:image\/png;base64,/, '');
  writeFileSync(join(work, 'page.png'), Buffer.from(png, 'base64'));
  const commands = ['tick', ...keys, `snap-window ${join(work, 'script.png')}`].join('\n');
  execFileSync(script, ['--seed', String(seed), '--no-sound', '--data', join(web, 'Morvask')],
    { input: commands, cwd: work });
  // FreeType in wasm32 rounds a few glyph edges one level apart from the
  // desktop's 64-bit build: those may differ by one level, nothing else.
  const differing = (fuzz) => {
    const args = ['-metric', 'AE', ...fuzz, join(work, 'page.png'), join(work, 'script.png'), 'null:'];
    try {
      execFileSync('compare', args, { stdio: ['ignore', 'ignore', 'pipe'] });
      return '0';
    } catch (e) {
      return String(e.stderr);
    }
  };
  const exact = differing([]);
  check(differing(['-fuzz', '0.5%']) === '0' && Number(exact) < 64,
    `the canvas is the window morvask-script paints (${exact} glyph pixels one level apart)`);

  await page.waitForFunction('Module.morvask.audioPeak > 0.01', { timeout: 15000 }).catch(() => {});
  const state = await page.evaluate('Module.morvask.audio && Module.morvask.audio.state');
  check(state === 'running', `audio runs after the first key (${state})`);
  check((await morvask(page, 'audioPeak')) > 0.01, 'the music is not silent');
  await page.close();
}

async function brokenArchives() {
  const missing = await open('', null);
  await missing.waitForFunction('Module.morvask.boxOpen', { timeout: 20000 }).catch(() => {});
  const text = await missing.evaluate(() => document.getElementById('box-text').textContent);
  check(text === 'ファイル Morvask.dat は開けません.', `a missing archive shows the desktop's error (${text})`);
  await missing.close();

  const damaged = await open('', 'this is no archive');
  await damaged.waitForFunction('Module.morvask.frames >= 1', { timeout: 20000 });
  const line = await damaged.evaluate(() => document.getElementById('messages').textContent);
  check(line.includes('/Morvask/Morvask.dat: not an archive (bad magic)'),
    `a damaged archive says so under the game (${line})`);
  await damaged.close();
}

try {
  await play();
  await brokenArchives();
} finally {
  await browser.close();
  server.close();
}
process.exit(failures ? 1 : 0);
