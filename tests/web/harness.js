// Shared set-up of the browser tests: the site folder served on 127.0.0.1, the system's Chromium in headless mode
// with software WebGL, and the page's command bridge.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
const webDir = process.env.TRIVANE_WEB_DIR || path.join(root, 'build-web', 'site');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// The start panel is up and takes taps.
const startPanel = (s) => s.hud.panel === 'start' && s.screens.some((x) => x.key === 'Hud_Play' && x.active);

// The site folder served on 127.0.0.1 as a host would serve it (web/serve.js).
function serve() {
  return require('../../web/serve.js').serve(webDir);
}

function chromiumPath() {
  for (const p of [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser']) {
    if (p && fs.existsSync(p)) return p;
  }
  throw new Error('no Chromium found (install Debian\'s chromium, or set CHROMIUM)');
}

// One server of the site and one Chromium for all the tests of a file, closed after them.
function shared() {
  const { before, after } = require('node:test');
  const env = {};
  before(async () => {
    env.server = await serve();
    env.browser = await launch();
  });
  after(async () => {
    if (env.browser) await env.browser.close();
    if (env.server) env.server.close();
  });
  return env;
}

async function launch(extra = []) {
  // Small shared-memory folders in containers would crash the renderer; /tmp serves instead.
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-dev-shm-usage', ...extra];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, args });
}

// Opens the page with a query and waits until the game has started; every console error and page error is
// collected in page.problems. `scale` is the device's pixels per CSS pixel; `prepare(page)` runs before the
// page loads.
async function openGame(browser, base, query = '',
  { viewport = { width: 540, height: 960 }, touch = false, scale = 1, prepare = null } = {}) {
  const page = await browser.newPage();
  if (prepare) await prepare(page);
  page.problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error') page.problems.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (e) => page.problems.push(`page: ${e.message}`));
  await page.setViewport({ ...viewport, deviceScaleFactor: scale, isMobile: touch, hasTouch: touch });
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

module.exports = { root, webDir, serve, shared, launch, openGame, command };

// The PNG screenshots Chromium writes (8-bit RGB or RGBA, not interlaced), decoded to RGBA rows.
function decodePng(buf) {
  const zlib = require('node:zlib');
  let pos = 8, width = 0, height = 0, channels = 4;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('latin1', pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('unsupported PNG layout');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error(`unsupported PNG colour type ${body[9]}`);
    } else if (type === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 4; k++) out[(y * width + x) * 4 + k] = k < channels ? line[x * channels + k] : 255;
    }
    prev = line;
  }
  return { width, height, rgba: out };
}

// A game screen point (pixels, y from the bottom) as a point of the page (CSS pixels from the top left).
async function pagePoint(page, [x, y]) {
  return page.evaluate(
    (gx, gy) => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      const sx = r.width / c.width, sy = r.height / c.height;
      return { x: r.left + gx * sx, y: r.top + (c.height - gy) * sy };
    },
    x,
    y,
  );
}

// Waits, letting animation frames run, until the snapshot satisfies `test`; returns that snapshot.
async function waitForState(page, test, what, timeout = 20000) {
  const end = Date.now() + timeout;
  let s;
  while (Date.now() < end) {
    s = await command(page, { cmd: 'state' });
    if (test(s)) return s;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(s).slice(0, 400)}`);
}

// From the start panel into a level and on to the background store (a slot given coins at start-up buys
// there); returns once the store takes taps.
async function toStore(page) {
  await waitForState(page, startPanel, 'the start panel');
  await sleep(1500);
  for (const [path, ready, what] of [
    ['Hud_Play/m_Play', (s) => s.isPlay && s.hud.panel === 'main', 'the level to start'],
    ['Hud_Play/m_Btn_Shop', (s) => s.screens.some((x) => x.key === 'Hud_Store' && x.active), 'the store'],
  ]) {
    const a = await command(page, { cmd: 'press', path });
    if (!a.ok) throw new Error(`${path}: ${a.error}`);
    await waitForState(page, ready, what);
    await sleep(1000);
  }
}

// Buys a background in the open store and reads the state in the same task, before anything else runs.
async function buy(page, name) {
  return page.evaluate((entry) => {
    const a = JSON.parse(window.trivane.command(JSON.stringify({ cmd: 'press', path: `Hud_Store/${entry}` })));
    if (!a.ok) throw new Error(a.error);
    window.trivane.command('{"cmd":"step","frames":1}');
    return { state: JSON.parse(window.trivane.command('{"cmd":"state"}')), saving: window.trivane.saving };
  }, name);
}

// A real drag from one page point to another, in small steps as a hand moves: a finger, or with `mouse` the
// mouse's button held down.
async function fingerDrag(page, from, to, { mouse = false } = {}) {
  if (mouse) {
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
  } else {
    await page.touchscreen.touchStart(from.x, from.y);
  }
  await sleep(100);
  for (let i = 1; i <= 12; i++) {
    const x = from.x + ((to.x - from.x) * i) / 12, y = from.y + ((to.y - from.y) * i) / 12;
    await (mouse ? page.mouse.move(x, y) : page.touchscreen.touchMove(x, y));
    await sleep(30);
  }
  await sleep(100);
  await (mouse ? page.mouse.up() : page.touchscreen.touchEnd());
}

module.exports.sleep = sleep;
module.exports.startPanel = startPanel;
module.exports.fingerDrag = fingerDrag;
module.exports.toStore = toStore;
module.exports.buy = buy;
module.exports.decodePng = decodePng;
module.exports.pagePoint = pagePoint;
module.exports.waitForState = waitForState;
