// The browser's storage and the page's bridge under strain: "saved" only once IndexedDB has the write, a
// store cleared under a running game, a tab closed right after a purchase, and hostile lines and addresses.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

const env = h.shared();

const rich = 'set=Key_Data_Coin_Now=5000&set=Key_Setting_Tutorial=0';
const bannerShown = async (page) =>
  (await h.command(page, { cmd: 'find', name: 'm_Banner' })).objects.some((o) => o.active);

test('a purchase is saved only once the browser storage has it, and survives the tab closed right after', async () => {
  for (let i = 0; i < 3; i++) {
    const context = await env.browser.createBrowserContext();
    const page = await h.openGame(context, env.server.url, `seed=${i}&data=close&${rich}`);
    await h.toStore(page);
    await page.waitForFunction(() => !window.trivane.saving);
    const { state, saving } = await h.buy(page, 'bg2');
    assert.equal(state.coins, 4500, 'the purchase was paid');
    assert.equal(saving, true, 'the copy into the browser storage is on its way');
    assert.deepEqual([state.saved, state.saveError], [false, 'not written yet'], 'not saved before it is');
    if (i === 0) {
      await page.waitForFunction(() => !window.trivane.saving);
      assert.equal((await h.command(page, { cmd: 'state' })).saved, true, 'saved once it is');
    }
    await page.close();
    const next = await h.openGame(context, env.server.url, 'data=close');
    const s = await h.command(next, { cmd: 'state' });
    assert.deepEqual([s.coins, s.store.find((e) => e.name === 'bg2').unlocked], [4500, true], `try ${i + 1}`);
    await context.close();
  }
});

test('storage cleared under a running game is reported, written again once it works, and loses nothing', async () => {
  const context = await env.browser.createBrowserContext();
  const page = await h.openGame(context, env.server.url, `seed=4&data=cleared&${rich}`);
  await h.toStore(page);
  await page.waitForFunction(() => !window.trivane.saving);
  assert.equal(await bannerShown(page), false);
  // The browser clears the site's storage, and for a while will not let it open again.
  await page.evaluate(() => {
    window.realOpen = IDBFactory.prototype.open;
    IDBFactory.prototype.open = function () { throw new DOMException('refused by the test', 'UnknownError'); };
  });
  const cdp = await page.createCDPSession();
  await cdp.send('Storage.clearDataForOrigin', { origin: new URL(env.server.url).origin, storageTypes: 'indexeddb' });
  let s = await h.waitForState(page, (st) => !st.saved && /browser storage/.test(st.saveError || ''), 'the clear reported');
  await new Promise((r) => setTimeout(r, 500));  // the banner follows on the next frames
  assert.equal(await bannerShown(page), true, 'the banner tells the player');
  const paid = (await h.buy(page, 'bg3')).state.coins;
  await new Promise((r) => setTimeout(r, 2500));  // a retry falls in here, and fails
  s = await h.command(page, { cmd: 'state' });
  assert.equal(s.saved, false, 'nothing is saved while the storage refuses');
  await page.evaluate(() => { IDBFactory.prototype.open = window.realOpen; });
  s = await h.waitForState(page, (st) => st.saved, 'the writes retried', 10000);
  assert.equal(s.saveError, undefined);
  await new Promise((r) => setTimeout(r, 500));
  assert.equal(await bannerShown(page), false, 'the banner goes once the progress is saved again');
  await page.close();

  const next = await h.openGame(context, env.server.url, 'data=cleared');
  s = await h.command(next, { cmd: 'state' });
  const unlocked = s.store.filter((e) => e.unlocked).map((e) => e.name);
  assert.equal(s.coins, paid, 'the price paid while the storage was gone is kept');
  assert.ok(unlocked.includes('bg3'), `the purchase made while the storage was gone is kept (${unlocked})`);
  assert.equal(s.settings.tutorial, false, 'what was saved before the clear is kept');
  await context.close();
});

test('hostile lines get their refusal and never break later commands; a NUL in the address is refused', async () => {
  const page = await h.openGame(env.browser, env.server.url, 'seed=2&data=lines&set=Key_Setting_Tutorial=0');
  const big = (n) => `{"cmd":"state","pad":"${'x'.repeat(n)}"}`;
  for (const [line, error] of [
    [big(64 * 1024), /line longer than 65536 bytes/],
    [big(1 << 20), /line longer than 65536 bytes/],
    [big(4 << 20), /line longer than 65536 bytes/],
    [big(24 << 20), /line longer than 65536 bytes/],
    ['é'.repeat(40000), /line longer than 65536 bytes/],
    ['{"cmd":"state"}\u0000{"cmd":"quit"}', /NUL/],
  ]) {
    const a = JSON.parse(await page.evaluate((l) => window.trivane.command(l), line));
    assert.equal(a.ok, false, line.slice(0, 40));
    assert.match(a.error, error);
    const s = await h.command(page, { cmd: 'state' });
    assert.equal(s.ok, true, `a command after the line of ${line.length} characters`);
  }
  assert.equal(await page.evaluate(() => window.trivane.ready && window.trivane.error), null);
  await page.close();

  const bad = await env.browser.newPage();
  await bad.goto(env.server.url + '?data=nul&set=Key_Data_Game_Level=30%00');
  await bad.waitForFunction(() => window.trivane && (window.trivane.ready || window.trivane.error));
  assert.match(await bad.evaluate(() => window.trivane.error), /NUL character in "set"/);
  await bad.close();
});
