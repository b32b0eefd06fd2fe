// The browser build in the system's headless Chromium: it starts and draws, real taps and drags play it,
// progress outlives the page, and the page's driver bridge answers as the desktop binary does.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');

const env = h.shared();

const { sleep } = h;
const quiet = 'seed=7&set=Key_Setting_Tutorial=0';

// The start panel's play button, once it takes taps (the splash and the panel's entrance are over).
async function playButton(page) {
  await h.waitForState(page, h.startPanel, 'the start panel');
  const found = await h.command(page, { cmd: 'find', name: 'm_Play' });
  const button = found.objects.find((o) => o.active);
  assert.ok(button, 'the play button is on screen');
  await sleep(1500);  // the panel's entrance animation
  return h.pagePoint(page, button.screen);
}

// The top-most resting item and the first open empty tray, in page points.
async function dragPlan(page) {
  const s = await h.waitForState(page, (st) => st.isPlay && st.items.some((i) => !i.onTray && i.world[1] < 1.6),
    'items resting on the playfield');
  const loose = s.items.filter((i) => !i.onTray && !i.held && i.world[1] < 1.6);
  const item = loose.reduce((a, b) => (b.world[1] > a.world[1] ? b : a));
  const tray = s.trays.find((t) => t.active && t.open && !t.complete && t.have === 0);
  assert.ok(tray, 'an empty tray is open');
  return { from: await h.pagePoint(page, item.screen), to: await h.pagePoint(page, tray.screen) };
}

const onTrays = (s) => s.trays.reduce((n, t) => n + t.have, 0);

test('the page starts without a console error and draws the start screen', async () => {
  const page = await h.openGame(env.browser, env.server.url, quiet);
  await playButton(page);
  const shot = h.decodePng(await page.screenshot({ type: 'png' }));
  const colours = new Set();
  for (let i = 0; i < shot.rgba.length; i += 4 * 37) colours.add(shot.rgba.readUInt32BE(i));
  assert.ok(colours.size > 200, `the canvas shows a picture, not a blank (${colours.size} colours sampled)`);
  assert.ok((await page.evaluate(() => window.trivane.framesDrawn)) > 10);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('the snapshot of the state command has the contract\'s fields', async () => {
  const page = await h.openGame(env.browser, env.server.url, quiet + '&data=snapshot');
  const s = await h.command(page, { cmd: 'state' });
  assert.equal(s.ok, true);
  for (const [field, type] of Object.entries({
    frame: 'number', time: 'number', level: 'number', coins: 'number', earned: 'number', isPlay: 'boolean',
    isCountTime: 'boolean', timeLeft: 'number', boosters: 'object', settings: 'object', background: 'string',
    turns: 'object', trays: 'object', items: 'object', screens: 'object', hud: 'object', ads: 'object',
    store: 'object', saved: 'boolean',
  }))
    assert.equal(typeof s[field], type, `field ${field}`);
  assert.deepEqual(Object.keys(s.boosters).sort(), ['freeze', 'hand', 'magnet']);
  assert.equal(s.hud.levelText, 'Level 1');
  const bad = await h.command(page, { cmd: 'step', frames: -1 });
  assert.equal(bad.ok, false);
  assert.match(bad.error, /frames/);
  assert.equal((await h.command(page, { cmd: 'quit' })).ok, false, 'quit has no browser form');
  assert.equal((await h.command(page, { cmd: 'state' })).ok, true, 'the game goes on after bad lines');
  await page.close();
});

test('the page speaks the browser\'s language, German with every letter, and another one set in the query', async () => {
  const german = async (page) => page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, 'language', { get: () => 'de-DE' });
    Object.defineProperty(navigator, 'languages', { get: () => ['de-DE', 'de'] });
  });
  let page = await h.openGame(env.browser, env.server.url, quiet + '&data=german', { prepare: german });
  await playButton(page);
  let s = await h.command(page, { cmd: 'state' });
  assert.equal(s.settings.language, 'de');
  if (process.env.TRIVANE_WEB_SHOTS) {
    // The pause popup over the level, for a person to look at its umlauts: TRIVANE_WEB_SHOTS=folder.
    assert.equal((await h.command(page, { cmd: 'press', path: 'Hud_Play/m_Play' })).ok, true);
    await sleep(2500);
    assert.equal((await h.command(page, { cmd: 'press', path: 'Hud_Play/m_Btn_Pause' })).ok, true);
    await sleep(1000);
    fs.writeFileSync(path.join(process.env.TRIVANE_WEB_SHOTS, 'pause-de.png'), await page.screenshot({ type: 'png' }));
  }
  await page.close();
  page = await h.openGame(env.browser, env.server.url, quiet + '&data=brazil&set=Key_Setting_Language=pt-BR',
    { prepare: german });
  s = await h.command(page, { cmd: 'state' });
  assert.equal(s.settings.language, 'pt-BR');
  assert.equal(s.hud.levelText, 'Nível 1');
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('a browser that prefers reduced motion starts with it on; a saved choice outweighs the browser', async () => {
  const still = async (page) => page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  const reduced = async (page) =>
    (await h.waitForState(page, (s) => s.settings !== undefined, 'the settings')).settings.reducedMotion;
  let page = await h.openGame(env.browser, env.server.url, quiet + '&data=still', { prepare: still });
  assert.equal(await reduced(page), true);
  await page.close();
  page = await h.openGame(env.browser, env.server.url, quiet + '&data=moving');
  assert.equal(await reduced(page), false);
  await page.close();
  page = await h.openGame(env.browser, env.server.url, quiet + '&data=chosen&set=Key_Setting_ReducedMotion=0',
    { prepare: still });
  assert.equal(await reduced(page), false);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('a mouse click on play starts a level and a mouse drag puts an item into a tray', async () => {
  const page = await h.openGame(env.browser, env.server.url, quiet + '&data=mouse');
  const play = await playButton(page);
  await page.mouse.click(play.x, play.y);
  await h.waitForState(page, (s) => s.isPlay && s.hud.panel === 'main', 'the level to start');
  let placed = false;
  for (let attempt = 0; attempt < 4 && !placed; attempt++) {
    const { from, to } = await dragPlan(page);
    await h.fingerDrag(page, from, to, { mouse: true });
    placed = await h.waitForState(page, (s) => onTrays(s) > 0, 'an item in a tray', 4000).then(() => true, () => false);
  }
  assert.ok(placed, 'a dragged item lands in a tray');
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('on a phone-sized touch screen a finger plays: tap on play, drag into a tray', async () => {
  const page = await h.openGame(env.browser, env.server.url, quiet + '&data=touch', {
    viewport: { width: 360, height: 640 },
    touch: true,
  });
  const play = await playButton(page);
  await page.touchscreen.tap(play.x, play.y);
  await h.waitForState(page, (s) => s.isPlay && s.hud.panel === 'main', 'the level to start');
  let placed = false;
  for (let attempt = 0; attempt < 4 && !placed; attempt++) {
    const { from, to } = await dragPlan(page);
    await h.fingerDrag(page, from, to);
    placed = await h.waitForState(page, (s) => onTrays(s) > 0, 'an item in a tray', 4000).then(() => true, () => false);
  }
  assert.ok(placed, 'a dragged item lands in a tray');
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('saved values survive a reload and a closed tab; a second tab of the same slot is refused', async () => {
  const context = await env.browser.createBrowserContext();
  const first = await h.openGame(context, env.server.url, 'seed=3&data=keep&set=Key_Data_Coin_Now=321&set=Key_Setting_Tutorial=0');
  await h.waitForState(first, (s) => s.coins === 321 && !s.settings.tutorial, 'the values given at start-up');
  // A value the game saves as it is played: the music switched off in the pause popup (Escape opens it).
  await h.waitForState(first, (s) => s.hud.panel === 'start', 'the start panel');
  await sleep(1500);
  assert.equal((await h.command(first, { cmd: 'press', path: 'Hud_Play/m_Play' })).ok, true);
  await h.waitForState(first, (s) => s.isCountTime && s.hud.panel === 'main', 'the clock to run');
  await first.keyboard.press('Escape');
  await h.waitForState(first, (s) => s.screens.some((x) => x.key === 'Popup_Pause' && x.active), 'the pause popup');
  await sleep(1000);
  const music = await h.command(first, { cmd: 'press', path: 'Popup_Pause/m_Btn_Music' });
  assert.equal(music.ok, true, music.error);
  await h.waitForState(first, (s) => s.settings.music === false, 'the music to be off');
  await first.waitForFunction(() => !window.trivane.saving);
  // A second tab of the same slot would keep its own copy: refused while the first is open.
  const second = await context.newPage();
  await second.goto(env.server.url + '?data=keep');
  await second.waitForFunction(() => window.trivane && window.trivane.error, { timeout: 10000 });
  assert.match(await second.evaluate(() => window.trivane.error), /another tab/);
  await second.close();

  await first.reload();
  await first.waitForFunction(() => window.trivane && window.trivane.ready, { timeout: 30000 });
  let s = await h.command(first, { cmd: 'state' });
  assert.equal(s.coins, 321, 'coins after a reload');
  assert.equal(s.settings.tutorial, false, 'a setting given at start-up, after a reload');
  assert.equal(s.settings.music, false, 'a setting changed in play, after a reload');
  await first.close();

  const reopened = await h.openGame(context, env.server.url, 'data=keep');
  s = await h.command(reopened, { cmd: 'state' });
  assert.deepEqual([s.coins, s.settings.music], [321, false], 'values after the tab was closed and opened again');
  const other = await h.openGame(context, env.server.url, 'data=other');
  s = await h.command(other, { cmd: 'state' });
  assert.deepEqual([s.coins, s.settings.music], [0, true], 'another slot starts afresh');
  await context.close();
});

// The desktop binary beside build-web/ (./test.sh builds both).
const desktop = process.env.TRIVANE_BINARY || path.join(h.root, 'build', 'trivane');

test('a level driven through window.trivane.command ends in the same state as the desktop binary', {
  skip: !fs.existsSync(desktop) && `no desktop binary at ${desktop}`,
}, async () => {
  const options = ['--seed=5', '--screen=540x960', '--set=Key_Setting_Tutorial=0', '--set=Key_Data_Game_Level=2'];
  const query = 'drive=1&seed=5&screen=540x960&set=Key_Setting_Tutorial=0&set=Key_Data_Game_Level=2&data=drive';
  const page = await h.openGame(env.browser, env.server.url, query);
  // Commands chosen from what the browser shows, then replayed as they are to the desktop binary.
  const lines = [];
  const run = async (cmd) => {
    lines.push(JSON.stringify(cmd));
    const a = await h.command(page, cmd);
    assert.equal(a.ok, true, `${JSON.stringify(cmd)}: ${a.error}`);
    return a;
  };
  await run({ cmd: 'step', frames: 150 });
  await run({ cmd: 'press', path: 'Hud_Play/m_Play' });
  await run({ cmd: 'step', frames: 240 });
  for (let move = 0; move < 5; move++) {
    const s = await h.command(page, { cmd: 'state' });
    const loose = s.items.filter((i) => !i.onTray && !i.held && i.world[1] < 1.6);
    const tray = s.trays.find((t) => t.active && t.open && !t.complete && (t.have === 0 || loose.some((i) => i.name === t.kind)));
    if (!loose.length || !tray) break;
    const item = loose.find((i) => i.name === tray.kind) || loose[0];
    await run({ cmd: 'drag', from: item.screen, to: tray.screen, frames: 10 });
    await run({ cmd: 'step', frames: 60 });
  }
  await run({ cmd: 'step', frames: 120 });
  const web = await h.command(page, { cmd: 'state' });
  await page.close();

  const native = spawnSync(desktop, ['--offscreen', '--drive', `--data-dir=${fs.mkdtempSync('/tmp/trivane-web-')}`, ...options], {
    input: lines.concat('{"cmd":"state"}', '{"cmd":"quit"}').join('\n') + '\n',
    encoding: 'utf8',
    timeout: 120000,
  });
  assert.equal(native.status, 0, native.stderr);
  const answers = native.stdout.trim().split('\n').map((l) => JSON.parse(l));
  const desk = answers[answers.length - 2];
  assert.ok(onTrays(web) > 0, 'the driven moves put items into trays');
  if (process.env.TRIVANE_DUMP) fs.writeFileSync(process.env.TRIVANE_DUMP, JSON.stringify({ web, desk, lines }, null, 1));
  // The browser's C library rounds a few trigonometric results differently in the last bit. Items in trays
  // are placed by the game and sit where the desktop's do; loose items are where the physics left them, and a
  // last-bit difference grows through every contact of the heap (two items a fifth of a unit apart after five
  // moves, with all the rest within a few hundredths), so they are held to the field's scale instead.
  // Everything else is the same to the digit.
  const positions = (s) => s.items.map((i) => ({ id: i.id, onTray: i.onTray, world: i.world, screen: i.screen }));
  const rest = (s) => ({ ...s, saved: undefined, items: s.items.map((i) => ({ ...i, world: 0, screen: 0 })) });
  assert.deepEqual(rest(web), rest(desk));
  const [pw, pd] = [positions(web), positions(desk)];
  let drift = 0;
  for (let i = 0; i < pw.length; i++) {
    const [world, screen] = pw[i].onTray ? [0.05, 4] : [0.5, 40];
    for (let k = 0; k < 3; k++) {
      const d = Math.abs(pw[i].world[k] - pd[i].world[k]);
      drift += d;
      assert.ok(d < world, `item ${pw[i].id} world ${pw[i].world} vs ${pd[i].world}`);
    }
    for (let k = 0; k < 2; k++)
      assert.ok(Math.abs(pw[i].screen[k] - pd[i].screen[k]) < screen, `item ${pw[i].id} screen ${pw[i].screen} vs ${pd[i].screen}`);
  }
  // Whatever one item does, the heap as a whole lies where the desktop's does.
  assert.ok(drift / Math.max(1, pw.length * 3) < 0.05, `mean drift ${drift / (pw.length * 3)}`);
});
