// The page as a player first meets it, served as make web-serve serves it,
// in Debian's headless Chromium, each load in a fresh profile context:
// seconds from the navigation to the first step (Space and Right the moment
// the game runs, the step's frame shown), on the local server and with
// Chromium's network emulation at 4 Mbit/s and 100 ms; the bytes on the wire
// before the title and before the first step; then the renderer's memory
// (proportional set size of the renderer processes) after 8 s of play, and
// a bare canvas page's, each in a browser of its own.
// Prints per load: "step LOCAL_S THROTTLED_S TITLE_BYTES STEP_BYTES", then
// "memory GAME_BYTES BARE_BYTES".
// Usage: node web-first-step.mjs WEB_BUILD_DIR LOADS BARE_PAGE_DIR
import { readFileSync, readdirSync } from 'node:fs';
import { resolve } from 'node:path';

import { launchBrowser, serveFolder, servePage } from '../tests/web/site.mjs';

const [web, loadsArg, bareDir] = process.argv.slice(2);
const loads = Number(loadsArg || 5);
const page = await servePage(resolve(web));
const bare = await serveFolder(resolve(bareDir));
const bareUrl = `http://127.0.0.1:${bare.address().port}/`;

// Space then Right, dispatched in the page the moment its game runs; the
// time the step's frame was shown.
const stepNow = () => {
  const key = (type, code) => dispatchEvent(new KeyboardEvent(type, { code, bubbles: true }));
  key('keydown', 'Space');
  key('keyup', 'Space');
  const before = Module.morvask.frames;
  key('keydown', 'ArrowRight');
  key('keyup', 'ArrowRight');
  return Module.morvask.frames > before ? performance.now() : -1;
};

async function firstStep(browser, throttled) {
  const context = await browser.createBrowserContext();
  try {
    const tab = await context.newPage();
    const cdp = await tab.createCDPSession();
    await cdp.send('Network.enable');
    if (throttled) {
      await cdp.send('Network.emulateNetworkConditions',
        { offline: false, latency: 100, downloadThroughput: 4e6 / 8, uploadThroughput: 4e6 / 8 });
    }
    const received = new Map();
    cdp.on('Network.dataReceived', (e) => received.set(e.requestId, (received.get(e.requestId) || 0) + e.encodedDataLength));
    cdp.on('Network.loadingFinished', (e) => received.set(e.requestId, e.encodedDataLength));
    const wire = () => [...received.values()].reduce((a, b) => a + b, 0);
    await new Promise((settled) => setTimeout(settled, 1000));
    await tab.goto(page.url, { waitUntil: 'domcontentloaded' });
    await tab.waitForFunction('window.Module && Module.morvask && Module.morvask.host && Module.morvask.frames >= 1',
      { timeout: 120000, polling: 5 });
    const titleBytes = wire();
    const step = await tab.evaluate(stepNow);
    return { step: step / 1000, stepBytes: wire(), titleBytes };
  } finally {
    await context.close();
  }
}

// The renderer processes' proportional set size under the browser.
function rendererMemory(browser) {
  const pids = new Set([browser.process().pid]);
  let total = 0;
  let grew = true;
  const procs = readdirSync('/proc').filter((p) => /^[0-9]+$/.test(p));
  while (grew) {
    grew = false;
    for (const p of procs) {
      if (pids.has(Number(p))) continue;
      try {
        const ppid = Number(readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
        if (pids.has(ppid)) {
          pids.add(Number(p));
          grew = true;
        }
      } catch {}
    }
  }
  for (const p of pids) {
    try {
      if (!readFileSync(`/proc/${p}/cmdline`, 'utf8').includes('--type=renderer')) continue;
      const pss = /Pss:\s+([0-9]+) kB/.exec(readFileSync(`/proc/${p}/smaps_rollup`, 'utf8'));
      total += Number(pss[1]) * 1024;
    } catch {}
  }
  return total;
}

async function memory(url, play) {
  const browser = await launchBrowser();
  try {
    const tab = await browser.newPage();
    await tab.goto(url);
    await tab.waitForFunction('Module.morvask.frames >= 1', { timeout: 60000 });
    if (play) {
      await tab.evaluate(stepNow);
      for (let i = 0; i < 6; ++i) {
        await tab.keyboard.press(i % 2 ? 'ArrowLeft' : 'ArrowRight');
      }
      await tab.waitForFunction('Module.morvask.soundsIn', { timeout: 60000 }).catch(() => {});
    }
    await new Promise((settled) => setTimeout(settled, 8000));
    return rendererMemory(browser);
  } finally {
    await browser.close();
  }
}

const browser = await launchBrowser();
try {
  for (let i = 0; i < loads; ++i) {
    const local = await firstStep(browser, false);
    const slow = await firstStep(browser, true);
    console.log(`step ${local.step.toFixed(4)} ${slow.step.toFixed(4)} ${slow.titleBytes} ${slow.stepBytes}`);
  }
} finally {
  await browser.close();
}
console.log(`memory ${await memory(page.url, true)} ${await memory(bareUrl, false)}`);
page.stop();
bare.close();
process.exit(0);
