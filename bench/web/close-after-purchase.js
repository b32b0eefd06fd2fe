// How often closing the tab right after a purchase loses it: each try buys a background in the store, closes
// the tab at once, opens the game again and looks at the coins and the store.
//   node bench/web/close-after-purchase.js [tries] [--reload]   (scripts/web.sh --build-only first)
'use strict';
const h = require('../../tests/web/harness');

const tries = Number(process.argv.find((a) => /^\d+$/.test(a)) || 50);
const reload = process.argv.includes('--reload');

(async () => {
  const server = await h.serve();
  const browser = await h.launch();
  let lost = 0, savedEarly = 0;
  try {
    for (let i = 0; i < tries; i++) {
      const context = await browser.createBrowserContext();
      const q = `seed=${i}&data=buy&set=Key_Data_Coin_Now=5000&set=Key_Setting_Tutorial=0`;
      const page = await h.openGame(context, server.url, q);
      await h.toStore(page);
      await page.waitForFunction(() => !window.trivane.saving);
      const { state: after, saving } = await h.buy(page, 'bg2');
      if (after.saved && saving) savedEarly++;
      const bought = after.store.find((e) => e.name === 'bg2');
      if (!bought || !bought.unlocked) throw new Error('the purchase did not happen: ' + JSON.stringify(after.store));
      let next;
      if (reload) {
        // The same tab opened again at once (the start-up values of the first address left out).
        await page.goto(server.url + '?data=buy');
        next = page;
      } else {
        await page.close();
        next = await context.newPage();
        await next.goto(server.url + '?data=buy');
      }
      await next.waitForFunction(() => window.trivane && (window.trivane.ready || window.trivane.error), { timeout: 30000 });
      const s = await h.command(next, { cmd: 'state' });
      const kept = s.coins === after.coins && s.store.find((e) => e.name === 'bg2').unlocked;
      if (!kept) lost++;
      console.log(`try ${i + 1}: ${kept ? 'kept' : `LOST (coins ${s.coins}, expected ${after.coins})`}`);
      await context.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`${lost} of ${tries} tries lost the purchase (${reload ? 'reload' : 'closed tab'}); ` +
    `${savedEarly} answered saved while the copy was still on its way`);
})();
