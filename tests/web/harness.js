// Shared set-up of the browser tests: build-web/ served on 127.0.0.1, the system's Chromium in headless mode
// with software WebGL, and the page's command bridge.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
const webDir = process.env.TRIVANE_WEB_DIR || path.join(root, 'build-web');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// A static server of build-web/, as any static file server would serve it.
function serve() {
  return new Promise((resolve, reject) => {
    const server = http.createServer((req, res) => {
      const name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
      const file = path.join(webDir, name === '/' ? 'index.html' : name);
      if (!file.startsWith(webDir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
        res.writeHead(404).end('not found');
        return;
      }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      fs.createReadStream(file).pipe(res);
    });
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
    });
  });
}

function chromiumPath() {
  for (const p of [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser']) {
    if (p && fs.existsSync(p)) return p;
  }
  throw new Error('no Chromium found (install Debian\'s chromium, or set CHROMIUM)');
}

async function launch() {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, args });
}

// Opens the page with a query and waits until the game has started; every console error and page error is
// collected in page.problems.
async function openGame(browser, base, query = '', { viewport = { width: 540, height: 960 }, touch = false } = {}) {
  const page = await browser.newPage();
  page.problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error') page.problems.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (e) => page.problems.push(`page: ${e.message}`));
  await page.setViewport({ ...viewport, deviceScaleFactor: 1, isMobile: touch, hasTouch: touch });
  await page.goto(base + (query ? `?${query}` : ''));
  await page.waitForFunction(() => window.trivane && (window.trivane.ready || window.trivane.error), {
    timeout: 30000,
  });
  const error = await page.evaluate(() => window.trivane.error);
  if (error) throw new Error(`the game did not start: ${error}`);
  return page;
}

// One driver command through window.trivane.command; the answer parsed.
async function command(page, cmd) {
  const text = await page.evaluate((line) => window.trivane.command(line), JSON.stringify(cmd));
  return JSON.parse(text);
}

module.exports = { root, webDir, serve, launch, openGame, command };
