// The web build folder served as make web-serve serves it, and the headless
// Chromium that loads it: shared by the page test and the start-up benchmark.
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';
import puppeteer from 'puppeteer-core';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.css': 'text/css' };

// Serves FOLDER on a free local port; resolves once it listens.
export async function serveFolder(folder) {
  const server = createServer((request, response) => {
    let path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (path.endsWith('/')) path += 'index.html';
    try {
      const body = readFileSync(join(folder, path));
      response.writeHead(200, { 'Content-Type': types[extname(path)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
  return server;
}

// Debian's Chromium, headless and silent.
export function launchBrowser() {
  return puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--mute-audio'] });
}

// The page as make web-serve serves it (scripts/web-serve.py) on a free
// local port: resolves to its address and a stop.
export async function servePage(folder) {
  const { spawn } = await import('node:child_process');
  const script = new URL('../../scripts/web-serve.py', import.meta.url).pathname;
  const server = spawn('/usr/bin/python3', [script, folder, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((ready, failed) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /serving (\S+)/.exec(out);
      if (m) ready(m[1]);
    });
    server.on('exit', (code) => failed(new Error(`web-serve.py ended (${code})`)));
  });
  return { url, stop: () => server.kill() };
}
