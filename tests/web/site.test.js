// The site folder as a host serves it: its files, an installable page that plays offline and lets a new build
// take over only at the next launch, a page that shows its progress on a slow link, and a plain sentence
// without WebGL 2.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('./harness');
const { serve } = require('../../web/serve.js');

const env = h.shared();

const { sleep, startPanel } = h;

// Opens the page and waits until its service worker holds the build and serves the page (it is registered
// once the game is up).
async function openKept(context, base, query) {
  const page = await h.openGame(context, base, query);
  await page.waitForFunction(() => !!navigator.serviceWorker.controller, { timeout: 30000 });
  return page;
}

test('the site holds exactly the served files: hashed names, matching gzip and brotli copies, notices', async () => {
  const names = fs.readdirSync(h.webDir).sort();
  const plain = names.filter((n) => !/\.(gz|br)$/.test(n));
  const hashed = plain.filter((n) => !['index.html', 'manifest.webmanifest', 'sw.js'].includes(n));
  assert.deepEqual(hashed.map((n) => n.replace(/\.[0-9a-f]{12}\./, '.*.')).sort(), [
    'icon-192.*.png', 'icon-512.*.png', 'icon-maskable-512.*.png', 'notices.*.txt', 'trivane.*.data', 'trivane.*.js',
    'trivane.*.wasm']);
  assert.deepEqual(names, plain.flatMap((n) => [n, `${n}.br`, `${n}.gz`]).sort(), 'each file with its two copies');
  for (const name of plain) {
    const body = fs.readFileSync(path.join(h.webDir, name));
    assert.ok(zlib.gunzipSync(fs.readFileSync(path.join(h.webDir, `${name}.gz`))).equals(body), `${name}.gz`);
    assert.ok(zlib.brotliDecompressSync(fs.readFileSync(path.join(h.webDir, `${name}.br`))).equals(body), `${name}.br`);
    const m = /\.([0-9a-f]{12})\./.exec(name);
    if (m) assert.equal(crypto.createHash('sha256').update(body).digest('hex').slice(0, 12), m[1], `${name} is its hash`);
  }
  const page = fs.readFileSync(path.join(h.webDir, 'index.html'), 'utf8');
  const manifest = fs.readFileSync(path.join(h.webDir, 'manifest.webmanifest'), 'utf8');
  for (const name of hashed) assert.ok((page + manifest).includes(name), `the page or its manifest names ${name}`);
  assert.match(page, /<meta name="description" content="[^"]{40,}">/);
  assert.doesNotMatch(page, /user-scalable=no|maximum-scale/, 'the page may be zoomed');

  const notices = fs.readFileSync(path.join(h.webDir, hashed.find((n) => n.startsWith('notices'))), 'utf8');
  for (const part of ['Trivane', 'nlohmann', 'tweeny', 'tinygltf', 'stb', 'SQLite', 'Bullet', 'SDL2', 'SDL2_mixer',
    'emscripten', 'musl', 'libc++', 'Bitstream Vera', 'Apache License', 'LLVM Exceptions'])
    assert.ok(notices.includes(part), `the notices name ${part}`);
  // The cut fonts keep their copyright and licence records (stored as UTF-16 in the font's name table).
  const data = fs.readFileSync(path.join(h.webDir, hashed.find((n) => n.endsWith('.data'))));
  for (const text of ['Copyright (c) 2003 by Bitstream, Inc.', 'Bitstream Vera'])
    assert.ok(data.includes(Buffer.from(text, 'utf16le').swap16()), `the fonts keep "${text}"`);

  // Served precompressed where the browser takes it, and kept for good only under a hashed name.
  const wasm = hashed.find((n) => n.endsWith('.wasm'));
  for (const [accept, encoding] of [['gzip, deflate, br', 'br'], ['gzip', 'gzip'], ['', null]]) {
    const r = await fetch(env.server.url + wasm, { headers: { 'Accept-Encoding': accept } });
    assert.equal(r.headers.get('content-encoding'), encoding, `Accept-Encoding: ${accept}`);
    assert.equal(r.headers.get('content-type'), 'application/wasm');
    assert.match(r.headers.get('cache-control'), /immutable/);
    await r.arrayBuffer();
  }
  assert.equal((await fetch(env.server.url)).headers.get('cache-control'), 'no-cache');
});

test('the page installs, and with the network off a reload reaches the start panel with the progress kept', async () => {
  // Installing is offered outside private windows only: the browser's own profile.
  const page = await openKept(env.browser, env.server.url, 'data=offline&set=Key_Data_Coin_Now=777&set=Key_Setting_Tutorial=0');
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  await page.waitForFunction(() => !window.trivane.saving);

  await page.setOfflineMode(true);
  await page.goto(env.server.url + '?data=offline');
  await page.waitForFunction(() => window.trivane && (window.trivane.ready || window.trivane.error), { timeout: 30000 });
  assert.equal(await page.evaluate(() => window.trivane.error), null);
  const s = await h.waitForState(page, startPanel, 'the start panel, offline');
  assert.equal(s.coins, 777, 'the saved coins, offline');
  await page.close();
});

test('a new build takes over at the next launch, never under a page that is open', async () => {
  // A copy of the site that the test rebuilds under the open page: another page text and another worker.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'trivane-site-'));
  for (const name of fs.readdirSync(h.webDir)) fs.copyFileSync(path.join(h.webDir, name), path.join(dir, name));
  const copy = await serve(dir);
  const context = await env.browser.createBrowserContext();
  try {
    const page = await openKept(context, copy.url, 'data=update&set=Key_Setting_Tutorial=0');
    for (const name of ['index.html', 'sw.js']) {
      const file = path.join(dir, name);
      const text = fs.readFileSync(file, 'utf8').replace(name === 'sw.js' ? /trivane-[0-9a-f]{16}/ : /<title>/,
        (m) => (name === 'sw.js' ? 'trivane-0000000000000000' : '<title data-build="new">'));
      fs.writeFileSync(file, text);
      fs.rmSync(`${file}.gz`);
      fs.rmSync(`${file}.br`);
    }
    const newPage = (p) => p.evaluate(() => !!document.querySelector('title[data-build]'));
    await page.reload();
    await page.waitForFunction(() => window.trivane && window.trivane.ready, { timeout: 30000 });
    await page.waitForFunction(async () => !!(await navigator.serviceWorker.getRegistration()).waiting, { timeout: 30000 });
    assert.equal(await newPage(page), false, 'a reload of the open page keeps its build');
    await page.close();
    // Every page of the old build closed: the next launch is the new build.
    let fresh = null;
    for (let attempt = 0; attempt < 20 && !fresh; attempt++) {
      const p = await h.openGame(context, copy.url, 'data=update');
      if (await newPage(p)) fresh = p;
      else await p.close();
      if (!fresh) await sleep(250);
    }
    assert.ok(fresh, 'the next launch shows the new build');
  } finally {
    await context.close();
    copy.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('on a slow link the page shows its name and a growing bar before the wasm has arrived', async () => {
  const context = await env.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8,
  });
  let wasmDone = false;
  page.on('requestfinished', (r) => { if (r.url().endsWith('.wasm')) wasmDone = true; });
  await page.goto(env.server.url + '?data=slow', { waitUntil: 'domcontentloaded' });
  const width = () => page.evaluate(() => parseFloat(document.getElementById('fill').style.width) || 0);
  await page.waitForFunction(() => parseFloat(document.getElementById('fill').style.width) > 10, { timeout: 30000 });
  const shot = h.decodePng(await page.screenshot({ type: 'png' }));
  const first = await width();
  assert.equal(wasmDone, false, 'the picture is taken before the wasm has arrived');
  assert.equal(await page.evaluate(() => window.trivane.framesDrawn), 0, 'before the game draws');
  const colours = new Set();
  for (let i = 0; i < shot.rgba.length; i += 4 * 7) colours.add(shot.rgba.readUInt32BE(i) >>> 8);
  assert.ok(colours.size > 5, `the page draws a picture, not one colour (${colours.size} colours)`);
  await page.waitForFunction((w) => parseFloat(document.getElementById('fill').style.width) > w + 10, { timeout: 30000 }, first);
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await page.waitForFunction(() => window.trivane.ready, { timeout: 60000 });
  await page.waitForFunction(() => window.trivane.framesDrawn > 0);
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display), 'none',
    'the game\'s picture replaces the page\'s');
  await context.close();
});

test('without WebGL 2 the page says so plainly and downloads nothing', async () => {
  const bare = await h.launch(['--disable-webgl2']);
  try {
    const page = await bare.newPage();
    const fetched = [];
    page.on('request', (r) => fetched.push(new URL(r.url()).pathname));
    const text = [];
    page.on('console', (m) => text.push(m.text()));
    await page.goto(env.server.url);
    await page.waitForFunction(() => window.trivane && window.trivane.error);
    const notice = await page.evaluate(() => document.getElementById('notice').textContent);
    assert.match(notice, /^This game needs WebGL 2\b.*\. .*\.$/);
    assert.doesNotMatch(notice + text.join('\n'), /EGL|OpenGL ES/);
    assert.deepEqual(fetched.filter((p) => /\.(wasm|data|js)$/.test(p)), [], 'nothing of the game is fetched');
  } finally {
    await bare.close();
  }
});
