// A phone's page: a lost graphics context comes back with the game as it was, a phone turned mid-level keeps
// the whole level on its screen, and the vibration switch decides whether the phone vibrates.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

const env = h.shared();

const { sleep } = h;
const quiet = 'seed=7&set=Key_Setting_Tutorial=0';
const phone = (width, height) => ({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true });

// Opens the page on a phone of that shape (device scale 3, touch), starts a level and waits until its wave
// rests on the floor.
async function level(query, width, height, prepare = null) {
  const page = await h.openGame(env.browser, env.server.url, query, { viewport: { width, height }, touch: true, scale: 3, prepare });
  await h.waitForState(page, (s) => s.hud.panel === 'start', 'the start panel');
  await sleep(1500);  // the panel's entrance
  const play = await h.command(page, { cmd: 'press', path: 'Hud_Play/m_Play' });
  assert.equal(play.ok, true, play.error);
  await h.waitForState(page, (s) => s.isCountTime && s.items.length > 0 && s.items.every((i) => i.world[1] < 1.6),
    'a wave at rest with its clock running');
  return page;
}

// How many different colours a screenshot of the page shows, sampled.
async function colours(page) {
  const shot = h.decodePng(await page.screenshot({ type: 'png' }));
  const seen = new Set();
  for (let i = 0; i < shot.rgba.length; i += 4 * 37) seen.add(shot.rgba.readUInt32BE(i));
  return seen.size;
}

test('a lost graphics context stops the game and says so; restored, the game is drawn again', async () => {
  const page = await level(quiet + '&data=lost', 390, 844);
  await page.evaluate(() => {
    const gl = document.getElementById('canvas').getContext('webgl2');
    window.loseContext = gl.getExtension('WEBGL_lose_context');
    window.loseContext.loseContext();
  });
  await page.waitForFunction(() => window.trivane.graphicsLost);
  const notice = await page.$eval('#graphics-notice', (e) => (e.hidden ? '' : e.textContent));
  assert.match(notice, /lost its picture/);
  const lost = await h.command(page, { cmd: 'state' });
  const drawn = await page.evaluate(() => window.trivane.framesDrawn);
  await sleep(1500);
  const away = await h.command(page, { cmd: 'state' });
  assert.equal(away.timeLeft, lost.timeLeft, 'the clock stands still while the picture is gone');
  assert.equal(away.frame, lost.frame, 'no frame runs while the picture is gone');

  await page.evaluate(() => window.loseContext.restoreContext());
  await page.waitForFunction((n) => !window.trivane.graphicsLost && window.trivane.framesDrawn > n + 5, {}, drawn);
  const back = await h.waitForState(page, (s) => s.screens.some((x) => x.key === 'Popup_Pause' && x.active),
    'the pause popup over the level');
  assert.ok(Math.abs(back.timeLeft - lost.timeLeft) < 0.05, `the clock waits under the pause popup (${back.timeLeft})`);
  assert.equal(await page.$eval('#graphics-notice', (e) => e.hidden), true, 'the notice has gone');
  const seen = await colours(page);
  assert.ok(seen > 200, `the game is drawn again, not a blank (${seen} colours sampled)`);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('a context that never comes back offers a reload, which keeps the progress', async () => {
  const page = await level(quiet + '&data=never', 390, 844);
  // Progress made in play: the vibration switched off in the pause popup.
  await page.keyboard.press('Escape');
  await h.waitForState(page, (s) => s.screens.some((x) => x.key === 'Popup_Pause' && x.active), 'the pause popup');
  await sleep(1000);
  assert.equal((await h.command(page, { cmd: 'press', path: 'Popup_Pause/m_Btn_Vibration' })).ok, true);
  await h.waitForState(page, (s) => s.settings.vibration === false, 'the vibration to be off');
  await page.evaluate(() => document.getElementById('canvas').getContext('webgl2')
    .getExtension('WEBGL_lose_context').loseContext());
  const button = await page.waitForSelector('#graphics-notice button', { timeout: 10000 });
  await Promise.all([page.waitForNavigation(), button.click()]);
  await page.waitForFunction(() => window.trivane && window.trivane.ready, { timeout: 30000 });
  const s = await h.command(page, { cmd: 'state' });
  assert.equal(s.settings.vibration, false, 'the switch as the player left it');
  assert.ok((await colours(page)) > 200, 'the reloaded page draws the game');
  await page.close();
});

test('a page opened in landscape and turned upright mid-level keeps every tray and item on its screen', async () => {
  const page = await level(quiet + '&data=turned', 844, 390);
  await page.setViewport(phone(390, 844));
  // The landscape page's column was 3:4; upright, the canvas takes the whole width.
  const size = await page.waitForFunction(() => {
    const c = document.getElementById('canvas');
    return c.width === 390 * 3 && [c.width, c.height];
  }).then((v) => v.jsonValue());
  await sleep(1500);  // the new layout, and items dropped back in from where the walls moved
  const s = await h.command(page, { cmd: 'state' });
  const [w, hgt] = size;
  const inside = ([x, y]) => x >= 0 && x <= w && y >= 0 && y <= hgt;
  const trays = s.trays.filter((t) => t.active);
  assert.ok(trays.length > 0);
  for (const t of trays) assert.ok(inside(t.screen), `${t.name} at ${t.screen} on a ${w}x${hgt} screen`);
  const off = s.items.filter((i) => !inside(i.screen));
  assert.deepEqual(off.map((i) => `${i.name} at ${i.screen}`), [], `items off a ${w}x${hgt} screen`);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('on a notched phone the canvas, and every button of the level with it, stays inside the safe area', async () => {
  const insets = { top: 47, bottom: 34, left: 0, right: 0 };
  const notched = async (p) => (await p.createCDPSession()).send('Emulation.setSafeAreaInsetsOverride', { insets });
  const page = await level(quiet + '&data=notch', 390, 844, notched);
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { top: r.top, bottom: r.bottom, left: r.left, right: r.right };
  });
  assert.ok(box.top >= insets.top && box.bottom <= 844 - insets.bottom, `the canvas at ${JSON.stringify(box)}`);
  for (const name of ['m_Btn_Pause', 'm_Btn_Shop']) {
    const found = await h.command(page, { cmd: 'find', name });
    const button = found.objects.find((o) => o.active);
    assert.ok(button, `${name} shows`);
    const at = await h.pagePoint(page, button.screen);
    assert.ok(at.y > insets.top + 10 && at.y < 844 - insets.bottom, `${name} at ${at.y} px, below the notch`);
  }
  await page.close();
});

// Counts every navigator.vibrate call the page makes, in window.vibrations. The page's own activation counts
// from the player's first real touch only: a test's page.evaluate would count as one too.
async function countVibrations(page) {
  await page.evaluateOnNewDocument(() => {
    window.vibrations = [];
    let touched = false;
    for (const type of ['pointerdown', 'touchstart'])
      addEventListener(type, (e) => { touched = touched || e.isTrusted; }, true);
    Object.defineProperty(Navigator.prototype, 'userActivation', {
      get: () => ({ hasBeenActive: touched, isActive: touched }),
    });
    Navigator.prototype.vibrate = function (pattern) {
      window.vibrations.push(pattern);
      return true;
    };
  });
}

// A real finger drag of the top-most resting item into the first empty tray; true once it landed there.
async function dragIntoTray(page) {
  const have = (st) => st.trays.reduce((n, t) => n + t.have, 0);
  for (let attempt = 0; attempt < 4; attempt++) {
    const s = await h.command(page, { cmd: 'state' });
    const loose = s.items.filter((i) => !i.onTray && !i.held && i.world[1] < 1.6);
    const item = loose.reduce((a, b) => (b.world[1] > a.world[1] ? b : a));
    const tray = s.trays.find((t) => t.active && t.open && !t.complete && t.have === 0);
    const from = await h.pagePoint(page, item.screen), to = await h.pagePoint(page, tray.screen);
    await h.fingerDrag(page, from, to);
    if (await h.waitForState(page, (st) => have(st) > 0, 'an item in a tray', 4000).then(() => true, () => false))
      return true;
  }
  return false;
}

for (const on of [true, false]) {
  test(`with the vibration switch ${on ? 'on a pick and an accept vibrate' : 'off nothing vibrates'}`, async () => {
    const page = await level(`${quiet}&data=buzz${on ? 1 : 0}&set=Key_Setting_Vibration=${on ? 1 : 0}`, 390, 844,
      countVibrations);
    // A pick the driver makes is no touch of the player's: the page may not vibrate yet.
    const s = await h.command(page, { cmd: 'state' });
    const item = s.items.find((i) => !i.onTray);
    assert.equal((await h.command(page, { cmd: 'tap', x: item.screen[0], y: item.screen[1] })).ok, true);
    await sleep(300);
    assert.deepEqual(await page.evaluate(() => window.vibrations), [], 'nothing before the player touched the page');
    assert.ok(await dragIntoTray(page), 'a finger drag puts an item into a tray');
    await sleep(300);
    const felt = await page.evaluate(() => window.vibrations);
    if (on) {
      assert.ok(felt.some((p) => JSON.stringify(p) === '[10]'), `a pick: ${JSON.stringify(felt)}`);
      assert.ok(felt.some((p) => JSON.stringify(p) === '[15]'), `an accept: ${JSON.stringify(felt)}`);
    } else {
      assert.deepEqual(felt, []);
    }
    assert.deepEqual(page.problems, []);
    await page.close();
  });
}
