// The page in Debian's headless Chromium, served as make web-serve serves it:
// the title and a walk to the village elder pixel for pixel as morvask-script
// paints them after the same keys and seed, with sounds that never come;
// hold to walk with the browser's own repeats; a phone's touch controls from
// the title to a battle; whole-factor scaling; offline play on a second
// visit; what the server serves; the errors of a missing and a damaged
// archive. Each part runs in a browser context of its own (nothing kept).
// Usage: node page_test.mjs WEB_BUILD_DIR NATIVE_BUILD_DIR
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { launchBrowser, servePage } from './site.mjs';

const [web, build] = process.argv.slice(2).map((p) => resolve(p));
const script = join(build, 'morvask-script');
const work = mkdtempSync(join(tmpdir(), 'morvask-web-'));
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures++;
}

// A lane of grass with a slime on it 15 steps right of the start, and no
// encounters: the archive the hold and touch parts play instead of the
// bundled one.
const lane = join(work, 'lane');
mkdirSync(join(lane, 'src'), { recursive: true });
mkdirSync(join(lane, 'Morvask'));
const rows = [];
for (let y = 0; y < 6; ++y) {
  let row = '';
  for (let x = 0; x < 32; ++x) row += y === 1 ? (x === 16 ? 'D' : 'a') : 'hijklmnopqrs'[(x * 7 + y * 5) % 12];
  rows.push(row);
}
writeFileSync(join(lane, 'src/Map1.txt'), rows.join('\r\n') + '\r\n');
writeFileSync(join(lane, 'src/Map1Def.txt'), 'DefX=1\r\nDefY=1\r\nD=a,Enemy,slime\r\n');
writeFileSync(join(lane, 'src/Enemy.txt'), 'slime=m,1,1,0,1\r\n');
execFileSync(join(build, 'lla'), ['pack', join(lane, 'Morvask/Morvask.dat'), join(lane, 'src')]);
const laneArchive = readFileSync(join(lane, 'Morvask/Morvask.dat'));

// The window morvask-script paints after the keys, as a PNG file.
function scriptSnap(name, keys, { data = join(web, 'Morvask'), seed = 21 } = {}) {
  const png = join(work, `${name}.png`);
  execFileSync(script, ['--seed', String(seed), '--no-sound', '--data', data],
    { input: ['tick', ...keys, `snap-window ${png}`].join('\n'), cwd: work });
  return png;
}
const laneSnap = (steps, more = []) =>
  scriptSnap(`lane-${steps}-${more.join('-')}`, ['space', ...Array(steps).fill('right'), ...more],
    { data: join(lane, 'Morvask') });

// FreeType in wasm32 rounds a few glyph edges one level apart from the
// desktop's 64-bit build: those may differ by one level, nothing else.
async function differsFrom(page, png) {
  const data = await page.evaluate(() => document.getElementById('canvas').toDataURL('image/png'));
  const shot = join(work, 'page.png');
  writeFileSync(shot, Buffer.from(data.replace(/^data:image\/png;base64,/, ''), 'base64'));
  const differing = (fuzz) => {
    try {
      execFileSync('compare', ['-metric', 'AE', ...fuzz, shot, png, 'null:'], { stdio: ['ignore', 'ignore', 'pipe'] });
      return 0;
    } catch (e) {
      return Number(String(e.stderr).split(' ')[0]) || 1e9;
    }
  };
  return differing(['-fuzz', '0.5%']) === 0 && differing([]) < 64 ? 0 : differing([]);
}

const server = await servePage(web);
const site = server.url;
const browser = await launchBrowser();

// A page in a fresh context. archive: bytes in place of the archive (null: a
// 404); sounds: 'stall' holds every sound back, 'fail' answers 404.
async function open(query, { archive, sounds, device, viewport } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (e) => check(false, `no script error on the page (${e.message})`));
  if (device) await page.emulate(device);
  if (viewport) await page.setViewport(viewport);
  if (archive !== undefined || sounds) {
    await page.setBypassServiceWorker(true);
    await page.setRequestInterception(true);
    page.on('request', (r) => {
      const url = r.url();
      if (archive !== undefined && url.endsWith('/Morvask/Morvask.dat')) {
        return archive === null ? r.respond({ status: 404, body: '' }) : r.respond({ status: 200, body: archive });
      }
      if (sounds && url.includes('/sounds/')) {
        if (sounds === 'fail') return r.respond({ status: 404, body: '' });
        return undefined;  // never answered
      }
      return r.continue();
    });
  }
  await page.goto(site + query);
  return { page, close: () => context.close() };
}

const morvask = (page, what) => page.evaluate(`Module.morvask.${what}`);
const title = (page) => page.waitForFunction('Module.morvask.frames >= 2', { timeout: 30000 });
const keys = ['space', 'right', 'right', 'right', 'right', 'right', 'up'];
const pressed = { space: 'Space', right: 'ArrowRight', up: 'ArrowUp' };

// The first keys with every sound held back: the game answers them at once,
// and the stalled sounds are named under it.
async function firstKeysNeverWait() {
  const { page, close } = await open(`?seed=21`, { sounds: 'stall' });
  await title(page);
  for (const key of keys) await page.keyboard.press(pressed[key]);
  const diff = await differsFrom(page, scriptSnap('elder', keys));
  check(diff === 0, `with no sound in, the canvas after the keys is morvask-script's window (${diff} pixels apart)`);
  await page.waitForFunction(() => /has not come/.test(document.getElementById('messages').textContent),
    { timeout: 20000 }).catch(() => {});
  const line = await page.evaluate(() => document.getElementById('messages').textContent);
  check(/sounds\/[^ ]+\.ogg has not come/.test(line), `a stalled sound is named under the game (${line})`);
  await close();

  const failed = await open('', { sounds: 'fail' });
  await title(failed.page);
  await failed.page.waitForFunction('Module.morvask.soundsIn', { timeout: 20000 }).catch(() => {});
  const said = await failed.page.evaluate(() => document.getElementById('messages').textContent);
  check(/could not be fetched \(HTTP 404\)/.test(said), `a sound that fails is named under the game (${said})`);
  await failed.close();
}

// The whole bundled game as before, now with its sounds: music once played.
async function playWithSound() {
  const { page, close } = await open(`?seed=21`);
  await title(page);
  const loading = await page.evaluate(() => document.getElementById('loading').hidden);
  check(loading, 'the loading line is gone once the title shows');
  for (const key of keys) await page.keyboard.press(pressed[key]);
  await page.waitForFunction('Module.morvask.audioPeak > 0.01', { timeout: 20000 }).catch(() => {});
  const state = await morvask(page, 'audio && Module.morvask.audio.state');
  check(state === 'running', `audio runs after the first key (${state})`);
  check((await morvask(page, 'audioPeak')) > 0.01, 'the music is heard once it has come');
  check(await morvask(page, 'worklet'), 'the sound plays through an AudioWorklet');
  await close();
}

// Right held with the browser's repeats (as a real keyboard sends them)
// walks on its own after 250 ms, about six steps a second, and stops at the
// slime's battle; the repeats add nothing.
async function holdToWalk() {
  const { page, close } = await open('', { archive: laneArchive });
  await title(page);
  await page.keyboard.press('Space');
  await page.keyboard.down('ArrowRight');
  const start = Date.now();
  while (Date.now() - start < 900) {
    await sleep(33);
    await page.keyboard.down('ArrowRight');  // a repeat
  }
  await page.keyboard.up('ArrowRight');
  let walked = -1;
  for (let n = 1; n <= 10 && walked < 0; ++n) if ((await differsFrom(page, laneSnap(n))) === 0) walked = n;
  check(walked >= 3 && walked <= 7, `Right held 0.9 s walks as the desktop does (${walked} steps)`);

  await page.keyboard.down('ArrowRight');
  await sleep(3500);
  await page.keyboard.up('ArrowRight');
  const diff = await differsFrom(page, laneSnap(15));
  check(diff === 0, `a held key stops at the slime's battle (${diff} pixels apart)`);
  await close();
}

// A phone: the controls beside the game, never over it; Start taps begin,
// the D-pad held walks (a finger sliding in from the middle) to the battle,
// A attacks.
const phone = {
  viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  userAgent: 'Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Mobile Safari/537.36',
};
async function touch() {
  const { page, close } = await open('', { archive: laneArchive, device: phone });
  await title(page);
  const laid = await page.evaluate(() => {
    const box = (id) => document.getElementById(id).getBoundingClientRect();
    const over = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    const game = box('canvas');
    return {
      shown: getComputedStyle(document.getElementById('pad')).display !== 'none',
      over: over(game, box('pad')) || over(game, box('buttons')),
      inside: box('buttons').bottom <= innerHeight && game.right <= innerWidth,
      width: document.documentElement.scrollWidth,
      scale: Module.morvask.scale,
      words: document.getElementById('keys').innerText,
    };
  });
  check(laid.shown && !laid.over && laid.inside && laid.width <= 390,
    `the touch controls show beside the game on a phone, in sight (${JSON.stringify(laid)})`);
  check(laid.scale === 2, `the game is 2× in the phone's device pixels (${laid.scale})`);
  check(/Tap Start/.test(laid.words), `the line under the game speaks of taps (${laid.words})`);

  await page.tap('#button-start');
  const pad = await page.evaluate(() => {
    const r = document.getElementById('pad').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2, r: r.width / 2 };
  });
  const cdp = await page.createCDPSession();
  const finger = (type, x, y) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  await finger('touchStart', pad.x, pad.y);  // the dead middle: nothing yet
  await finger('touchMove', pad.x + pad.r * 0.7, pad.y);
  await sleep(4000);
  await finger('touchEnd');
  const diff = await differsFrom(page, laneSnap(15));
  check(diff === 0, `the held D-pad walks to the slime's battle (${diff} pixels apart)`);
  await page.tap('#button-a');
  const attacked = await differsFrom(page, laneSnap(15, ['enter']));
  check(attacked === 0, `A attacks (${attacked} pixels apart)`);
  await close();
}

// Whole factors in device pixels, at a desktop's 1920×1080, at a laptop's
// pixel ratio of 1.5 (each game pixel exactly 2×2 on the screen), and
// shrunk whole at 600×400.
async function scaling() {
  const sizes = [
    { width: 1920, height: 1080, deviceScaleFactor: 1, scale: (s) => s === 2 },
    { width: 1280, height: 800, deviceScaleFactor: 1.5, scale: (s) => s === 2 },
    { width: 600, height: 400, deviceScaleFactor: 1, scale: (s) => s < 1 && s > 0.6 },
  ];
  for (const size of sizes) {
    const { page, close } = await open('', { viewport: size });
    await title(page);
    const got = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { scale: Module.morvask.scale, x: r.left, y: r.top, w: r.width, h: r.height,
        fits: r.right <= innerWidth && r.bottom <= innerHeight && r.left >= 0 && r.top >= 0,
        scrolls: document.documentElement.scrollHeight > innerHeight };
    });
    check(size.scale(got.scale) && got.fits && !got.scrolls,
      `at ${size.width}×${size.height}, ratio ${size.deviceScaleFactor}: ${JSON.stringify(got)}`);
    if (got.scale === 2) {
      const shot = join(work, 'shot.png');
      await page.screenshot({ path: shot, clip: { x: got.x, y: got.y, width: got.w, height: got.h } });
      const data = await page.evaluate(() => document.getElementById('canvas').toDataURL('image/png'));
      const canvas = join(work, 'canvas.png');
      writeFileSync(canvas, Buffer.from(data.replace(/^data:image\/png;base64,/, ''), 'base64'));
      execFileSync('convert', [canvas, '-filter', 'point', '-resize', '200%', join(work, 'twice.png')]);
      let diff;
      try {
        execFileSync('compare', ['-metric', 'AE', shot, join(work, 'twice.png'), 'null:'], { stdio: ['ignore', 'ignore', 'pipe'] });
        diff = 0;
      } catch (e) {
        diff = String(e.stderr);
      }
      check(diff === 0, `each game pixel is 2×2 device pixels on the screen (${diff} apart)`);
    }
    await close();
  }
}

// A second visit with the server gone: the service worker starts the page
// and it plays.
async function offline() {
  // A browser of its own: its service worker outlives the pages.
  const own = await launchBrowser();
  const context = await own.createBrowserContext();
  const page = await context.newPage();
  await page.goto(site + '?seed=21');
  await title(page);
  await page.waitForFunction('Module.morvask.offline', { timeout: 60000 }).catch(() => {});
  check(await morvask(page, 'offline'), 'the service worker keeps the page');
  await page.setOfflineMode(true);
  const again = await context.newPage();
  await again.setOfflineMode(true);
  await again.goto(site + '?seed=21');
  await title(again).catch(() => {});
  for (const key of keys) await again.keyboard.press(pressed[key]);
  const diff = await differsFrom(again, scriptSnap('elder', keys));
  check(diff === 0, `offline, a second visit plays as the first (${diff} pixels apart)`);
  await own.close();
}

// The server gives the page's own files, compressed when asked, and nothing
// of the build tree.
async function served() {
  for (const name of ['CMakeCache.txt', 'compile_commands.json', '.ninja_log', 'build.ninja', 'deps/lib/libogg.a', 'page-files.txt']) {
    const status = (await fetch(site + name)).status;
    check(status === 404, `web-serve does not serve ${name} (${status})`);
  }
  const wasm = await fetch(site + 'morvask.wasm', { headers: { 'Accept-Encoding': 'br' } });
  check(wasm.headers.get('content-encoding') === 'br' && wasm.headers.get('content-type') === 'application/wasm',
    `morvask.wasm comes as brotli, typed (${wasm.headers.get('content-encoding')}, ${wasm.headers.get('content-type')})`);
  const icon = await fetch(site + 'icon-32.png');
  check(icon.status === 200, 'the page has its icon');
}

async function brokenArchives() {
  const missing = await open('', { archive: null });
  await missing.page.waitForFunction('Module.morvask.boxOpen', { timeout: 20000 }).catch(() => {});
  const text = await missing.page.evaluate(() => document.getElementById('box-text').textContent);
  check(text === 'ファイル Morvask.dat は開けません.', `a missing archive shows the desktop's error (${text})`);
  await missing.close();

  const damaged = await open('', { archive: 'this is no archive' });
  await damaged.page.waitForFunction('Module.morvask.frames >= 1', { timeout: 20000 });
  const line = await damaged.page.evaluate(() => document.getElementById('messages').textContent);
  check(line.includes('/Morvask/Morvask.dat: not an archive (bad magic)'),
    `a damaged archive says so under the game (${line})`);
  await damaged.close();
}

try {
  // PARTS=touch,offline runs only those, while one is being worked on.
  const only = process.env.PARTS ? process.env.PARTS.split(',') : null;
  for (const part of [served, firstKeysNeverWait, playWithSound, holdToWalk, touch, scaling, brokenArchives, offline]) {
    if (only && !only.includes(part.name)) continue;
    try {
      await part();
    } catch (e) {
      check(false, `${part.name}: ${e.stack}`);
    }
  }
} finally {
  await browser.close();
  server.stop();
}
process.exit(failures ? 1 : 0);
