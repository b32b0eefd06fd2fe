// Measures the site in the system's headless Chromium (software WebGL): the first download gzipped and in
// brotli, when the page's own loading picture shows, the start panel on a first and a later visit from
// 127.0.0.1 and on a throttled 1.6 Mbit/s link with 150 ms round trips, and the frame rate at level indexes 30
// and 0 in an emulated 390x844 phone at device scale 3.
//   scripts/web.sh --build-only && (cd tests/web && npm ci) && node bench/web/measure.js [--start-only]
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('../../tests/web/harness');

const { sleep } = h;
const startOnly = process.argv.includes('--start-only');

const phone = { viewport: { width: 390, height: 844 }, touch: true };

async function frameRate(browser, url, level) {
  const page = await h.openGame(browser, url, `seed=7&data=fps${level}&set=Key_Data_Game_Level=${level}&set=Key_Setting_Tutorial=0`, { ...phone, scale: 3 });
  await h.waitForState(page, (s) => s.screens.some((x) => x.key === 'Hud_Play' && x.active), 'the start panel');
  await sleep(1500);
  await h.command(page, { cmd: 'press', path: 'Hud_Play/m_Play' });
  // Frames drawn per second, and what each animation frame cost the page's thread on average: the game's
  // steps, its drawing calls, and how many steps it ran.
  const count = async (ms) => {
    const read = () =>
      page.evaluate(() => [window.trivane.framesDrawn, performance.now(), { ...(window.Module.frameCost || {}) }]);
    const a = await read();
    await sleep(ms);
    const b = await read();
    const frames = b[2].frames - a[2].frames || 1;
    return {
      fps: (b[0] - a[0]) / ((b[1] - a[1]) / 1000),
      stepMs: (b[2].step - a[2].step) / frames,
      drawMs: (b[2].draw - a[2].draw) / frames,
      steps: (b[2].steps - a[2].steps) / frames,
    };
  };
  const falling = await count(3000);  // the first wave comes down
  await sleep(3000);
  const resting = await count(5000);  // items at rest, the clock running
  await page.close();
  return { falling, resting };
}

const describe = (c) =>
  `${c.fps.toFixed(1)} frames/s (per animation frame: ${c.steps.toFixed(2)} steps in ${c.stepMs.toFixed(1)} ms, ` +
  `drawing calls ${c.drawMs.toFixed(1)} ms)`;

(async () => {
  // What a first visit downloads: the page (its script inside it), the game's script, wasm and data.
  const site = fs.readdirSync(h.webDir);
  const files = ['index.html', ...['.js', '.wasm', '.data'].map((ext) => site.find((f) => f.startsWith('trivane.') && f.endsWith(ext)))];
  let total = 0, totalBr = 0;
  console.log('first download (the site\'s .gz and .br copies):');
  for (const f of files) {
    const size = (name) => fs.statSync(path.join(h.webDir, name)).size;
    total += size(`${f}.gz`);
    totalBr += size(`${f}.br`);
    console.log(`  ${f.padEnd(28)} ${String(size(f)).padStart(9)} bytes ${String(size(`${f}.gz`)).padStart(9)} gzip ${String(size(`${f}.br`)).padStart(9)} brotli`);
  }
  console.log(`  ${'total'.padEnd(28)} ${' '.repeat(15)} ${String(total).padStart(9)} gzip ${String(totalBr).padStart(9)} brotli (${(total / 1048576).toFixed(3)} MiB gzip)`);

  const server = await h.serve();
  const browser = await h.launch();
  try {
    // A first visit in a browser context of its own (nothing kept from an earlier one), then the same page
    // again once its service worker holds the build and the painted pictures are in the browser's storage.
    const start = async (context, slot, link) => {
      const page = await context.newPage();
      await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      if (link) {
        const cdp = await page.createCDPSession();
        await cdp.send('Network.emulateNetworkConditions', { offline: false, ...link });
      }
      await page.goto(`${server.url}?seed=7&data=${slot}`);
      // The splash gives way to the play screen's start panel once a rewarded video has loaded (0.5 s of game
      // time); polled on every animation frame, right after the game's own.
      await page.waitForFunction(() => {
        if (!window.trivane || !window.trivane.ready) return false;
        const s = JSON.parse(window.trivane.command('{"cmd":"state"}'));
        return s.hud.panel === 'start' && s.screens.some((x) => x.key === 'Hud_Play' && x.active);
      }, { polling: 'raf', timeout: 60000 });
      const panel = await page.evaluate(() => performance.now());
      const [paint, first] = await page.evaluate(() => [
        (performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime, window.trivane.firstFrameAt]);
      return { page, paint, first, panel };
    };
    const report = (what, { paint, first, panel }) =>
      console.log(`${what}: loading picture ${paint.toFixed(0)} ms, game's first picture ${first.toFixed(0)} ms, ` +
        `start panel ${panel.toFixed(0)} ms after the page began loading`);
    for (let i = 0; i < 3; i++) {
      const context = await browser.createBrowserContext();
      const visit = await start(context, `start${i}`);
      report('first visit', visit);
      if (i === 2) {
        await visit.page.waitForFunction(() => !!navigator.serviceWorker.controller, { timeout: 30000 });
        await sleep(6500);  // the painted pictures are copied to the browser's storage 5 s after the start
        await visit.page.close();
        for (let k = 0; k < 2; k++) {
          const again = await start(context, `start${i}`);
          report('later visit', again);
          await again.page.close();
        }
      }
      await context.close();
    }
    // 1.6 Mbit/s down, 0.75 up, 150 ms round trips: a first visit.
    const slow = { latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 };
    for (let i = 0; i < 2; i++) {
      const context = await browser.createBrowserContext();
      const visit = await start(context, `slow${i}`, slow);
      report('first visit on the throttled link', visit);
      await context.close();
    }
    // Without WebGL 2: how soon the page's sentence shows.
    const bare = await h.launch(['--disable-webgl2']);
    for (let i = 0; i < 3; i++) {
      const page = await bare.newPage();
      await page.goto(`${server.url}?data=bare${i}`);
      await page.waitForFunction(() => window.trivane && window.trivane.error);
      const said = await page.evaluate(() => window.trivane.errorAt);
      await page.waitForFunction(() => performance.getEntriesByName('first-contentful-paint').length > 0);
      const paint = await page.evaluate(() => performance.getEntriesByName('first-contentful-paint')[0].startTime);
      console.log(`without WebGL 2: the sentence set ${said.toFixed(0)} ms, painted ${paint.toFixed(0)} ms after the page began loading`);
      await page.close();
    }
    await bare.close();
    for (const level of startOnly ? [] : [30, 0]) {
      const { falling, resting } = await frameRate(browser, server.url, level);
      console.log(`level index ${level}: while the first wave falls ${describe(falling)}; at rest ${describe(resting)}`);
    }
  } finally {
    await browser.close();
    server.close();
  }
})();
