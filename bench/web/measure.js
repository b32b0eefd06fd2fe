// Measures the browser build in the system's headless Chromium (software WebGL): the first download gzipped,
// the time to the first picture and to the start screen, and the frame rate at level indexes 30 and 0.
//   scripts/web.sh --build-only && (cd tests/web && npm ci) && node bench/web/measure.js
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('../../tests/web/harness');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function frameRate(browser, url, level) {
  const page = await h.openGame(browser, url, `seed=7&data=fps${level}&set=Key_Data_Game_Level=${level}&set=Key_Setting_Tutorial=0`);
  await h.waitForState(page, (s) => s.hud.panel === 'start', 'the start panel');
  await sleep(1500);
  await h.command(page, { cmd: 'press', path: 'Hud_Play/m_Play' });
  const count = async (ms) => {
    const a = await page.evaluate(() => [window.trivane.framesDrawn, performance.now()]);
    await sleep(ms);
    const b = await page.evaluate(() => [window.trivane.framesDrawn, performance.now()]);
    return (b[0] - a[0]) / ((b[1] - a[1]) / 1000);
  };
  const falling = await count(3000);  // the first wave comes down
  await sleep(3000);
  const resting = await count(5000);  // items at rest, the clock running
  await page.close();
  return { falling, resting };
}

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
    const starts = [];
    for (let i = 0; i < 3; i++) {
      const page = await h.openGame(browser, server.url, `seed=7&data=start${i}`);
      await page.waitForFunction(() => window.trivane.framesDrawn > 0);
      const first = await page.evaluate(() => window.trivane.firstFrameAt);
      await page.waitForFunction(
        () => JSON.parse(window.trivane.command('{"cmd":"state"}')).hud.panel === 'start', { polling: 'raf' });
      const panel = await page.evaluate(() => performance.now());
      starts.push([first, panel]);
      await page.close();
    }
    for (const [first, panel] of starts)
      console.log(`start: first picture ${first.toFixed(0)} ms, start panel shown ${panel.toFixed(0)} ms after the page began loading`);
    for (const level of [30, 0]) {
      const { falling, resting } = await frameRate(browser, server.url, level);
      console.log(`level index ${level}: ${falling.toFixed(1)} frames/s while the first wave falls, ${resting.toFixed(1)} at rest`);
    }
  } finally {
    await browser.close();
    server.close();
  }
})();
