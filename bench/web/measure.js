// Measures the browser build in the system's headless Chromium (software WebGL): the first download gzipped,
// the time to the first picture and to the start screen, and the frame rate at level indexes 30 and 0.
//   scripts/web.sh --build-only && (cd tests/web && npm ci) && node bench/web/measure.js [--start-only]
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('../../tests/web/harness');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const startOnly = process.argv.includes('--start-only');

async function frameRate(browser, url, level) {
  const page = await h.openGame(browser, url, `seed=7&data=fps${level}&set=Key_Data_Game_Level=${level}&set=Key_Setting_Tutorial=0`);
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
  const files = ['index.html', 'trivane-page.js', 'trivane.js', 'trivane.wasm', 'trivane.data'];
  let total = 0;
  console.log('first download (gzip -9):');
  for (const f of files) {
    const raw = fs.readFileSync(path.join(h.webDir, f));
    const gz = zlib.gzipSync(raw, { level: 9 }).length;
    total += gz;
    console.log(`  ${f.padEnd(16)} ${String(raw.length).padStart(9)} bytes ${String(gz).padStart(9)} gzipped`);
  }
  console.log(`  ${'total'.padEnd(16)} ${' '.repeat(15)} ${String(total).padStart(9)} gzipped (${(total / 1048576).toFixed(3)} MiB)`);

  const server = await h.serve();
  const browser = await h.launch();
  try {
    // A first visit in a browser context of its own (nothing kept from an earlier one), then the same page
    // again once the pictures painted at its first start are in the browser's storage.
    const start = async (context, slot) => {
      const page = await h.openGame(context, server.url, `seed=7&data=${slot}`);
      await page.waitForFunction(() => window.trivane.framesDrawn > 0);
      const first = await page.evaluate(() => window.trivane.firstFrameAt);
      // The splash gives way to the play screen's start panel once a rewarded video has loaded (0.5 s of game
      // time); polled on every animation frame, right after the game's own.
      await page.waitForFunction(() => {
        const s = JSON.parse(window.trivane.command('{"cmd":"state"}'));
        return s.hud.panel === 'start' && s.screens.some((x) => x.key === 'Hud_Play' && x.active);
      }, { polling: 'raf' });
      const panel = await page.evaluate(() => performance.now());
      return { page, first, panel };
    };
    const report = (what, { first, panel }) =>
      console.log(`${what}: first picture ${first.toFixed(0)} ms, start panel shown ${panel.toFixed(0)} ms after the page began loading`);
    for (let i = 0; i < 3; i++) {
      const context = await browser.createBrowserContext();
      const visit = await start(context, `start${i}`);
      report('first visit', visit);
      if (i === 2) {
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
    for (const level of startOnly ? [] : [30, 0]) {
      const { falling, resting } = await frameRate(browser, server.url, level);
      console.log(`level index ${level}: while the first wave falls ${describe(falling)}; at rest ${describe(resting)}`);
    }
  } finally {
    await browser.close();
    server.close();
  }
})();
