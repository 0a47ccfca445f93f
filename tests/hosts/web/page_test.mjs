// SPDX-License-Identifier: GPL-2.0-or-later
// Plays the KWADOX2 page in a headless Chromium, as players would, each part in a browser
// profile of its own:
// - with a keyboard: the page says what to press, the first key starts the game with sound
//   (through an AudioWorklet), the machine runs in a worker of its own, a key passes the
//   title, a name is typed, a click changes the game, a game starts and its piece moves, it
//   goes on while the page's main thread is busy, the boss key hides what the page is, the keys
//   the game does not use reach the browser, quitting shows the exit report and gives focus
//   to "Play again", and after a reload the menu has the name again (the tables are kept in
//   IndexedDB). It also reports the page's size, its time to the first frame and its
//   main-thread CPU time in the menu;
// - on a touch-only phone: on-screen buttons move, rotate and drop the piece, pause it and
//   quit, and a name typed on the device keyboard reaches the menu;
// - a hidden page: the game stands still with its keys released and its sound paused;
// - two tabs that both play and quit lose no result;
// - offline after one visit, loading at 50 KB/s, sound refused or missing, and the layout at
//   phone to desktop sizes, and a browser without OffscreenCanvas, whose page draws the frames
//   the worker sends.
// The same hidden-page check with a real second tab runs in a headful Chromium (real_tab.mjs)
// when an X display is there. What the page shows is read from screenshots of the canvas.
//
// node page_test.mjs --page DIR --modules DIR --chromium PATH --shots DIR [--only PART,...]
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {
  CELL_HEIGHT, CELL_WIDTH, GAME_MODES, MODE_FIELD, NAME_START, NEXT_MODE_BUTTON, START_BUTTON, WELL, check,
  clickScreen, dropForPoints, fail, isGame, isMenu, openMenu, pagePoint, passTitle, piece,
  quit, reportedKill, serve, shot, sleep, startGame, state, tallied, typeName, waitForScreen,
  waitForState, waitUntilReady, WELL_TOP,
} from './page_driver.mjs';
import { playInRealTabs } from './real_tab.mjs';

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) {
  options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
}
for (const name of ['page', 'modules', 'chromium', 'shots']) {
  if (!options[name]) {
    console.error('usage: node page_test.mjs --page DIR --modules DIR --chromium PATH ' +
                  '--shots DIR [--sim KWADOX2-SIM] [--only PART,...]');
    process.exit(2);
  }
}
const require = createRequire(path.join(options.modules, 'package.json'));
const { chromium } = require('playwright-core');

const PLAYER_NAME = 'Web';
const PHONE = { width: 390, height: 844 };
const TOUCH_PHONE = { viewport: PHONE, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };
const LAYOUTS = [
  { name: '320 x 240', viewport: { width: 320, height: 240 } },
  { name: '390 x 844 touch', ...TOUCH_PHONE },
  { name: '844 x 390 touch', viewport: { width: 844, height: 390 }, hasTouch: true,
    isMobile: true },
  { name: '1366 x 768', viewport: { width: 1366, height: 768 } },
  { name: '1920 x 1080', viewport: { width: 1920, height: 1080 } },
];
// Bytes a second of the slow connection the loading check uses.
const SLOW_BYTES_PER_SECOND = 50 * 1024;
const PROGRESS_WITHIN_MS = 500;
const CPU_SAMPLE_MS = 5000;

function pageSize(folder) {
  const sizes = {};
  for (const file of ['kwadox2.wasm', 'kwadox2.js']) {
    const data = fs.readFileSync(path.join(folder, file));
    sizes[file] = {
      raw: data.length,
      gzip: zlib.gzipSync(data, { level: 9 }).length,
      brotli: zlib.brotliCompressSync(data).length,
    };
  }
  return sizes;
}

function kilobytes(bytes) {
  return `${(bytes / 1024).toFixed(1)} KiB`;
}

async function newPage(browser, contextOptions = {}) {
  const context = await browser.newContext({ viewport: { width: 800, height: 640 },
                                             ...contextOptions });
  const page = await context.newPage();
  watch(page);
  return page;
}

function watch(page) {
  // Playwright tells this of the page's workers too.
  page.on('pageerror', (error) => fail(`the page threw ${error}`));
}

async function part(name, run) {
  if (options.only && !options.only.split(',').includes(name)) return;
  console.log(`--- ${name}`);
  const started = Date.now();
  try {
    await run();
  } catch (error) {
    fail(`${name}: ${error.stack || error}`);
  }
  console.log(`(${name}: ${((Date.now() - started) / 1000).toFixed(1)} s)`);
}

async function main() {
  fs.mkdirSync(options.shots, { recursive: true });
  const server = await serve(options.page);
  const browser = await chromium.launch({
    executablePath: options.chromium,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    await part('keyboard', () => playWithKeyboard(browser, server.url));
    await part('touch', () => playByTouch(browser, server.url));
    await part('hidden page', () => hideThePage(browser, server.url));
    await part('two tabs', () => playInTwoTabs(browser, server.url));
    await part('replay', () => recordInThePage(browser, server.url));
    await part('offline', () => playOffline(browser));
    await part('loading', () => loadSlowly(browser, server.url));
    await part('sound', () => soundRefusedOrMissing(browser, server.url));
    await part('layout', () => layOut(browser, server.url));
  } finally {
    await browser.close();
  }
  await part('a real second tab', () => playInRealTabs(options.chromium, options.modules,
                                                         server.url));
  server.stop();
  const sizes = pageSize(options.page);
  const program = sizes['kwadox2.wasm'];
  const script = sizes['kwadox2.js'];
  console.log(`page size: wasm ${kilobytes(program.raw)} (gzip ${kilobytes(program.gzip)}, ` +
              `brotli ${kilobytes(program.brotli)}), script ${kilobytes(script.raw)} ` +
              `(gzip ${kilobytes(script.gzip)}, brotli ${kilobytes(script.brotli)}); ` +
              `wasm + script gzip ${kilobytes(program.gzip + script.gzip)}, ` +
              `brotli ${kilobytes(program.brotli + script.brotli)}`);
  const { checks, failures } = tallied();
  console.log(`${checks - failures} passed, ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
}

// --- With a keyboard -------------------------------------------------------------------

// The main thread's busy time over a while, as a share of that while.
async function mainThreadShare(page, ms) {
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable');
  const taskTime = async () => (await session.send('Performance.getMetrics')).metrics
      .find((metric) => metric.name === 'TaskDuration').value;
  const before = await taskTime();
  const started = Date.now();
  await page.waitForTimeout(ms);
  const busy = (await taskTime()) - before;
  return busy / ((Date.now() - started) / 1000);
}

// The page's worker that runs the machine, or null.
async function machineWorker(page) {
  for (const worker of page.workers()) {
    const runs = await worker.evaluate(() => typeof Module === 'object' &&
                                             typeof Module._WebKey === 'function')
      .catch(() => false);
    if (runs) return worker;
  }
  return null;
}

// The program runs in a worker, not on the page's main thread.
async function checkMachineInWorker(page) {
  const worker = await machineWorker(page);
  const main = await page.evaluate(() => ({ module: typeof window.Module,
                                            drawing: window.kwadox.drawing }));
  check(worker !== null && main.module === 'undefined',
        'the machine runs in a worker of its own, not on the page\'s main thread',
        JSON.stringify(main));
  check(main.drawing === 'offscreen', 'the worker draws into the canvas the page gave it',
        main.drawing);
}

// While the main thread is busy for a while, the worker goes on: it draws frames and its
// sound reaches the worklet, which tells the worker (not the page) how much it has played.
async function checkMainThreadBusy(page) {
  const worker = await machineWorker(page);
  if (!worker) return fail('the machine\'s worker is there while the main thread is busy');
  const read = () => worker.evaluate(() => ({ frames: stats.frames,
                                              played: stats.audio.played }));
  const busy = page.evaluate((ms) => {
    const end = performance.now() + ms;
    while (performance.now() < end);
  }, 2500);
  await sleep(500);
  const before = await read();
  await sleep(1500);
  const after = await read();
  await busy;
  check(after.frames > before.frames && after.played > before.played,
        'while the page\'s main thread is busy, the machine draws and the worklet plays its sound',
        `${JSON.stringify(before)} to ${JSON.stringify(after)}`);
}

// Synthetic key presses: whether the page let each reach the browser (did not cancel it).
function passedKeys(page, keys) {
  return page.evaluate((list) => list.map((init) => {
    const down = new KeyboardEvent('keydown', { ...init, bubbles: true, cancelable: true });
    const passed = window.dispatchEvent(down);
    window.dispatchEvent(new KeyboardEvent('keyup', { ...init, bubbles: true, cancelable: true }));
    return passed;
  }), keys);
}

const BROWSER_SHORTCUTS = [
  { name: 'Ctrl+R (reload)', code: 'KeyR', key: 'r', ctrlKey: true },
  { name: 'Ctrl+F (find)', code: 'KeyF', key: 'f', ctrlKey: true },
  { name: 'Ctrl+plus (zoom in)', code: 'Equal', key: '+', ctrlKey: true, shiftKey: true },
  { name: 'Ctrl+minus (zoom out)', code: 'Minus', key: '-', ctrlKey: true },
  { name: 'Ctrl+0 (zoom reset)', code: 'Digit0', key: '0', ctrlKey: true },
  { name: 'Alt+Left (back)', code: 'ArrowLeft', key: 'ArrowLeft', altKey: true },
  { name: 'Meta+L', code: 'KeyL', key: 'l', metaKey: true },
];
const GAME_KEYS = [
  { name: 'Left', code: 'ArrowLeft', key: 'ArrowLeft' },
  { name: 'Ctrl', code: 'ControlLeft', key: 'Control', ctrlKey: true },
  { name: 'the key left of 1', code: 'Backquote', key: '`' },
  { name: 'the key left of 1 again', code: 'Backquote', key: '`' },
];

async function checkKeys(page) {
  const shortcuts = await passedKeys(page, BROWSER_SHORTCUTS);
  BROWSER_SHORTCUTS.forEach((key, i) => check(shortcuts[i], `${key.name} reaches the browser`));
  const game = await passedKeys(page, GAME_KEYS);
  GAME_KEYS.forEach((key, i) => check(!game[i], `${key.name} goes to the game, not the browser`));
  const list = await page.locator('#keys').textContent();
  for (const key of ['Backspace', 'Tab', 'left of 1', 'Esc', 'F11']) {
    check(list.includes(key), `the list of keys names ${key}`);
  }
}

async function checkBossPage(page) {
  await page.keyboard.press('Tab');
  await waitForState(page, () => window.kwadox.boss, null, 5000);
  const boss = await page.evaluate(() => ({
    title: document.title,
    heading: document.getElementById('heading').checkVisibility(),
    status: document.getElementById('status').checkVisibility(),
    text: document.body.innerText,
  }));
  check(!/kwadox|game/i.test(boss.title) && !boss.heading && !boss.status &&
        !/kwadox/i.test(boss.text), 'the boss page\'s title, heading and status tell nothing',
        JSON.stringify(boss).slice(0, 200));
  await page.keyboard.press('Escape');
  const back = await waitForState(page, () => !window.kwadox.boss, null, 5000);
  check(back && await page.title() === 'KWADOX2' && await page.locator('#heading').isVisible(),
        'Esc brings the game and the page back');
}

async function playWithKeyboard(browser, url) {
  const page = await newPage(browser);
  await page.addInitScript(() => {
    const create = AudioContext.prototype.createScriptProcessor;
    AudioContext.prototype.createScriptProcessor = function (...args) {
      window.scriptProcessorUsed = true;
      return create.apply(this, args);
    };
  });
  await page.goto(url);
  await waitUntilReady(page);
  const start = page.getByRole('button', { name: /Press any key/ });
  check(await start.isVisible(), 'the page says what to press to start, on a button');
  check(await page.getByRole('img', { name: /game's screen/ }).count() === 1,
        'the canvas has a text alternative');
  check((await state(page)).audio.state === 'off', 'no sound before a key press');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.kwadox.frames > 0, null, { timeout: 20000 });
  const menu = await passTitle(page);
  const started = await state(page);
  console.log(`time to first frame: ${(started.firstFrameMs - started.startMs).toFixed(0)} ms ` +
              `after the key press; the program was ready ${started.readyMs.toFixed(0)} ms ` +
              `after the page began to load`);
  if (!check(menu !== null, 'the menu is drawn after a key passed the title')) return;

  await waitForState(page, () => window.kwadox.audio.frames > 0 && window.kwadox.audio.peak > 0.01,
                     null, 10000);
  const audio = (await state(page)).audio;
  check(audio.state === 'on' && audio.frames > 0 && audio.peak > 0.01 && audio.played > 0,
        'sound reaches the AudioWorklet after the key press, and the worklet plays it',
        `${audio.state}, ${audio.frames} frames sent, ${audio.played} played, ` +
        `peak ${audio.peak.toFixed(3)}`);
  check(!await page.evaluate(() => window.scriptProcessorUsed === true),
        'no ScriptProcessorNode is used');

  const cpu = await mainThreadShare(page, CPU_SAMPLE_MS);
  console.log(`main thread in the menu: ${(cpu * 100).toFixed(1)}% busy ` +
              `(over ${CPU_SAMPLE_MS / 1000} s)`);
  await checkMachineInWorker(page);
  await checkKeys(page);

  await typeName(page, '');
  const empty = await shot(page, 'menu-empty-name.png', options.shots);
  await page.keyboard.type(PLAYER_NAME, { delay: 80 });
  await page.waitForTimeout(400);
  const named = await shot(page, 'menu-name.png', options.shots);
  check(named.difference(empty, ...NAME_START) > 20, 'the typed name appears in the menu');

  await clickScreen(page, ...NEXT_MODE_BUTTON);
  await page.waitForTimeout(400);
  const nextMode = await shot(page, 'menu-next-mode.png', options.shots);
  check(nextMode.difference(named, ...MODE_FIELD) > 10,
        'a click on the menu\'s button for the next game changes the game');
  for (let i = 1; i < GAME_MODES; i++) {
    await clickScreen(page, ...NEXT_MODE_BUTTON);
    await page.waitForTimeout(400);
  }
  const firstMode = await shot(page, 'menu-first-mode.png', options.shots);
  check(firstMode.difference(named, ...MODE_FIELD) < 5, 'three clicks come back to the first game');

  await page.keyboard.press('F11');
  await page.waitForTimeout(300);
  const full = await page.evaluate(() => document.fullscreenElement && document.fullscreenElement.id);
  await page.keyboard.press('F11');
  await page.waitForTimeout(300);
  const windowed = await page.evaluate(() => document.fullscreenElement === null);
  check(full === 'screen' && windowed, 'F11 shows the screen full screen and back');
  await page.waitForTimeout(300);
  const afterFullScreen = await shot(page, 'menu-after-full-screen.png', options.shots);
  check(isMenu(afterFullScreen) && afterFullScreen.difference(named, ...NAME_START) < 8,
        'the menu is drawn again after full screen, F11 not taken as a key');

  const game = await startGame(page);
  if (!check(game !== null, 'a game starts with its screen and a falling piece')) return;
  const before = piece(game).x;
  for (let i = 0; i < 3; i++) {
    await page.keyboard.press('ArrowLeft');
    await page.waitForTimeout(80);
  }
  await page.waitForTimeout(300);
  const after = piece(await shot(page, 'game-moved.png', options.shots)).x;
  check(after < before - CELL_WIDTH, 'the piece moves left with the arrow key',
        `its middle went from x ${before.toFixed(1)} to ${after.toFixed(1)}`);
  await checkMainThreadBusy(page);
  await checkBossPage(page);

  const report = await quit(page);
  if (!check(report !== null, 'Esc quits the program')) return;
  const ended = await state(page);
  check(ended.exitStatus === 0, 'the program ends with status 0', String(ended.exitStatus));
  const reportBox = await page.locator('#report-text').boundingBox();
  check(await page.locator('#report').isVisible() && report.trim().length > 0 &&
        !await page.locator('#screen').isVisible() && reportBox.height > 300,
        'the exit report is shown readably in the screen\'s place',
        `${reportBox && reportBox.height} px high`);
  check(await page.evaluate(() => document.activeElement.id) === 'again',
        'focus goes to "Play again" when the program ends');
  console.log(`exit report:\n${report}`);
  await waitForState(page, () => window.kwadox.storage.saves > 0 && !window.kwadox.storage.saving,
                     null, 10000);
  const storage = (await state(page)).storage;
  check(storage.saves > 0 && !storage.saving && storage.error === null,
        'the score file was saved to IndexedDB', JSON.stringify(storage));

  await page.getByRole('button', { name: 'Play again' }).click();
  await waitUntilReady(page);
  await page.keyboard.press('Enter');
  const again = await passTitle(page);
  if (!check(again !== null, 'the menu is drawn after "Play again"')) return;
  check(again.difference(named, ...NAME_START) < 8 && again.difference(empty, ...NAME_START) > 20,
        'the name typed before is in the menu again');
  await page.context().close();
}

// --- On a touch-only phone -------------------------------------------------------------

// The DevTools session each page's fingers go through (a touch begins and ends in one).
const touchSessions = new WeakMap();

// A finger on an element (true) or off it.
async function touch(page, locator, down) {
  if (!touchSessions.has(page)) touchSessions.set(page, await page.context().newCDPSession(page));
  const box = await locator.boundingBox();
  const point = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  await touchSessions.get(page).send('Input.dispatchTouchEvent', down
      ? { type: 'touchStart', touchPoints: [point] } : { type: 'touchEnd', touchPoints: [] });
}

// Holds a finger on an element for `ms`.
async function holdTouch(page, locator, ms) {
  await touch(page, locator, true);
  await page.waitForTimeout(ms);
  await touch(page, locator, false);
}

// Holds Drop until the falling piece has landed and the next one comes in at the top. The
// finger is lifted for each look, so that a slow screenshot on a busy machine does not let
// the held key drop the pieces after it too. A piece that comes in while Drop is held waits
// for a new press (or the key's repeat), so a piece at the top after a press is the next one.
// Waiting to see the piece low first, as this did, missed a piece that landed within one
// press (a piece already low, or a press that a busy machine stretched): each press after it
// then dropped the next piece, until the well was full.
async function dropOnePiece(page, drop) {
  const giveUp = Date.now() + 5000;
  while (Date.now() < giveUp) {
    await holdTouch(page, drop, 200);
    const top = piece(await shot(page, 'touch-dropping.png', options.shots), WELL_TOP).top;
    if (top < WELL[1] + CELL_HEIGHT) break;
  }
}

// A move looked at on a busy machine may be spoilt by the piece landing between its two
// screenshots; it is tried again, up to three times. A button that does nothing fails each.
async function tryMove(attempt, moved) {
  let seen;
  for (let i = 0; i < 3; i++) {
    seen = await attempt();
    if (moved(seen)) break;
  }
  return seen;
}

async function tapScreen(page, x, y) {
  const [px, py] = await pagePoint(page, x, y);
  await page.touchscreen.tap(px, py);
}

async function playByTouch(browser, url) {
  const page = await newPage(browser, TOUCH_PHONE);
  await page.goto(url);
  await waitUntilReady(page);
  await page.getByRole('button', { name: /Press any key/ }).tap();
  const menu = await passTitle(page, () => tapScreen(page, 160, 100));
  if (!check(menu !== null, 'taps start the page and pass the title on a phone')) return;
  const buttons = ['Left', 'Right', 'Rotate', 'Drop', 'Pause', 'Esc'];
  const shown = [];
  for (const name of buttons) {
    shown.push(await page.getByRole('button', { name, exact: true }).isVisible());
  }
  check(shown.every(Boolean), 'the touch buttons are shown', buttons.join(', '));

  await page.getByRole('button', { name: 'Type', exact: true }).tap();
  check(await page.evaluate(() => document.activeElement.id) === 'type-input',
        'the Type button brings up the device keyboard (focuses a text field)');
  for (let i = 0; i < 12; i++) {
    await page.evaluate(() => {
      const input = document.getElementById('type-input');
      input.dispatchEvent(new InputEvent('beforeinput', { inputType: 'deleteContentBackward',
                                                          cancelable: true }));
    });
  }
  await page.waitForTimeout(300);
  const empty = await shot(page, 'touch-empty-name.png', options.shots);
  await page.keyboard.insertText('Tap');
  await page.waitForTimeout(400);
  const named = await shot(page, 'touch-name.png', options.shots);
  check(named.difference(empty, ...NAME_START) > 20,
        'a name typed on the device keyboard reaches the menu');

  await tapScreen(page, ...START_BUTTON);
  const game = await waitForScreen(page, 'touch-game.png', isGame, 20);
  if (!check(game !== null, 'a tap on the menu\'s start button starts a game')) return;
  const button = (name) => page.getByRole('button', { name, exact: true });
  // The piece is looked at in the well's top rows, clear of what has landed and of the
  // lemmings. First, while it is high: a piece turned a quarter lies where it stood, or
  // stands where it lay. A square shows no turn, and a piece already low is hard to see:
  // either is dropped for the next piece. A turn spoilt by the piece landing between the two
  // screenshots (on a busy machine) is tried again, up to three times.
  let turned = null;
  let last = null;
  let drops = 0;
  let misses = 0;
  const giveUp = Date.now() + 20000;
  while (turned === null && drops <= 3 && misses < 3 && Date.now() < giveUp) {
    const before = piece(await shot(page, 'touch-before-Rotate.png', options.shots), WELL_TOP);
    if (before.top < WELL[1] + CELL_HEIGHT) {
      // Still coming into the well.
      await page.waitForTimeout(400);
      continue;
    }
    if (!(before.columns > 0) || before.columns === before.rows ||
        before.y > WELL_TOP[3] - 4 * CELL_HEIGHT) {
      await dropOnePiece(page, button('Drop'));
      drops++;
      continue;
    }
    await holdTouch(page, button('Rotate'), 150);
    await page.waitForTimeout(100);
    const after = piece(await shot(page, 'touch-after-Rotate.png', options.shots), WELL_TOP);
    last = [before, after];
    if (before.columns === after.rows && before.rows === after.columns) {
      turned = last;
    } else {
      misses++;
    }
  }
  check(turned !== null, 'the Rotate button turns the piece', JSON.stringify(last));
  // Held, a button repeats as a held key does.
  const movedOn = ([a, b]) => b.x < a.x - 3 * CELL_WIDTH || b.x < WELL[0] + 2 * CELL_WIDTH;
  const [start, held] = await tryMove(async () => {
    const before = piece(await shot(page, 'touch-before-hold.png', options.shots), WELL_TOP);
    await holdTouch(page, button('Left'), 1200);
    return [before, piece(await shot(page, 'touch-held-left.png', options.shots), WELL_TOP)];
  }, movedOn);
  check(movedOn([start, held]), 'holding Left moves the piece on, as a held key repeats',
        `x ${start.x.toFixed(1)} to ${held.x.toFixed(1)}`);
  const moves = [
    { name: 'Right', moved: (a, b) => b.x > a.x + CELL_WIDTH / 2 },
    { name: 'Left', moved: (a, b) => b.x < a.x - CELL_WIDTH / 2 },
    // Down by rows, or down to the bottom with the next piece come in at the top.
    { name: 'Drop', moved: (a, b) => b.y > a.y + 2 * CELL_HEIGHT ||
                                      (a.top > WELL[1] + 2 * CELL_HEIGHT &&
                                       b.top < WELL[1] + CELL_HEIGHT) },
  ];
  for (const move of moves) {
    const [before, after] = await tryMove(async () => {
      const a = piece(await shot(page, `touch-before-${move.name}.png`, options.shots),
                      WELL_TOP);
      await holdTouch(page, button(move.name), 150);
      await page.waitForTimeout(100);
      return [a, piece(await shot(page, `touch-after-${move.name}.png`, options.shots),
                       WELL_TOP)];
    }, ([a, b]) => move.moved(a, b));
    check(move.moved(before, after), `the ${move.name} button moves the piece`,
          JSON.stringify([before, after]));
  }
  await button('Pause').tap();
  await page.waitForTimeout(300);
  const paused = await shot(page, 'touch-paused.png', options.shots);
  await page.waitForTimeout(1500);
  const stillPaused = await shot(page, 'touch-still-paused.png', options.shots);
  check(stillPaused.difference(paused, ...WELL) < 0.5, 'the Pause button pauses the game');
  await button('Pause').tap();

  const end = Date.now() + 40000;
  while ((await state(page)).state !== 'ended' && Date.now() < end) {
    await button('Esc').tap();
    await page.waitForTimeout(1500);
  }
  check((await state(page)).state === 'ended', 'the Esc button ends the game and quits');
  await page.context().close();
}

// --- A hidden page ---------------------------------------------------------------------

function setHidden(page, hidden) {
  return page.evaluate((hide) => {
    if (hide) {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    } else {
      delete document.visibilityState;
      delete document.hidden;
    }
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

async function hideThePage(browser, url) {
  const page = await newPage(browser);
  if (!await openMenu(page, url)) return fail('the menu is drawn');
  if (!await startGame(page)) return fail('a game starts');
  // Right goes down and the page is hidden before the key repeats.
  await page.keyboard.down('ArrowRight');
  await setHidden(page, true);
  await page.waitForTimeout(300);
  const hidden = await shot(page, 'hidden-0.png', options.shots);
  const sound = await page.evaluate(() => window.kwadox.audio.context);
  let still = 0;
  for (let i = 1; i <= 8; i++) {
    await page.waitForTimeout(500);
    still = Math.max(still, (await shot(page, `hidden-${i}.png`, options.shots))
        .difference(hidden, ...WELL));
  }
  check(still < 0.3, 'while the page is hidden, the well does not change for 4 s',
        `largest change ${still.toFixed(2)}`);
  check(sound === 'suspended', 'while the page is hidden, its sound is paused', sound);
  await setHidden(page, false);
  await page.waitForTimeout(200);
  const shown = await shot(page, 'shown-0.png', options.shots);
  await page.waitForTimeout(1500);
  const later = await shot(page, 'shown-1.png', options.shots);
  check(later.difference(shown, ...WELL) > 0.3, 'the well moves again once the page is shown');
  check(Math.abs(piece(later).x - piece(shown).x) < CELL_WIDTH / 2,
        'the key held when the page was hidden was released',
        `x ${piece(shown).x.toFixed(1)} to ${piece(later).x.toFixed(1)}`);
  check(await page.evaluate(() => window.kwadox.audio.context) === 'running',
        'the sound goes on once the page is shown');
  await page.keyboard.up('ArrowRight');
  await checkDialogReleasesKeys(page);
  await page.context().close();
}

// A key held when the list of replays opens is released in the dialog, which keeps its keys
// from the game: the game lets it go too.
async function checkDialogReleasesKeys(page) {
  await page.keyboard.down('ArrowLeft');
  await page.click('#replays-button');
  await page.keyboard.up('ArrowLeft');
  await page.keyboard.press('Escape');
  await page.waitForTimeout(100);
  const closed = await shot(page, 'dialog-closed-0.png', options.shots);
  await page.waitForTimeout(1500);
  const later = await shot(page, 'dialog-closed-1.png', options.shots);
  check(Math.abs(piece(later).x - piece(closed).x) < CELL_WIDTH / 2,
        'a key released while the list of replays is open is released in the game',
        `x ${piece(closed).x.toFixed(1)} to ${piece(later).x.toFixed(1)}`);
}

// --- Replays ---------------------------------------------------------------------------

// The replays this browser keeps, by name, each as its bytes.
function storedReplays(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('/kwadox2');
    open.onerror = () => resolve({});
    open.onsuccess = () => {
      const files = open.result.transaction('FILE_DATA').objectStore('FILE_DATA');
      const all = files.openCursor();
      const found = {};
      all.onerror = () => resolve(found);
      all.onsuccess = () => {
        const cursor = all.result;
        if (!cursor) {
          resolve(found);
          return;
        }
        const name = String(cursor.key);
        if (/^\/kwadox2\/replays\/[^/]*\.kx2r$/.test(name) && cursor.value.contents) {
          found[name] = Array.from(cursor.value.contents);
        }
        cursor.continue();
      };
    };
  }));
}

// The page's list of replays: its note and each row's cells as text.
async function replayList(page) {
  await page.click('#replays-button');
  await page.waitForFunction(() => !/Reading/.test(document.getElementById('replays-note')
                                                     .textContent), null, { timeout: 10000 });
  return page.evaluate(() => ({
    open: document.getElementById('replays').open,
    note: document.getElementById('replays-note').textContent,
    rows: Array.from(document.querySelectorAll('#replays-list tr'),
                     (row) => Array.from(row.cells, (item) => item.textContent)),
  }));
}

// What kwadox2-sim --verify says of `file`, and its exit status.
function verified(file) {
  try {
    return { printed: execFileSync(options.sim, ['--verify', file], { encoding: 'utf8' }),
             status: 0 };
  } catch (error) {
    return { printed: String(error.stdout || ''), status: error.status };
  }
}

// A stored replay whose recording time no date can hold (u64 after the heading's program and
// host names) still leaves the others listed, and is listed itself.
async function checkForgedTime(page, bytes) {
  const forged = Uint8Array.from(bytes);
  const at = 6 + 1 + forged[6] + 1 + forged[7 + forged[6]];
  forged.fill(0xff, at, at + 8);
  await page.evaluate((contents) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/kwadox2');
    open.onsuccess = () => {
      const store = open.result.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
      const put = store.put({ timestamp: new Date(), mode: 0o100644,
                              contents: Uint8Array.from(contents) },
                            '/kwadox2/replays/20260101-000000-game002.kx2r');
      put.onsuccess = () => resolve();
      put.onerror = () => reject(put.error);
    };
    open.onerror = () => reject(open.error);
  }), Array.from(forged));
  await page.evaluate(() => document.getElementById('replays').close());
  const listed = await replayList(page).catch((error) => ({ note: String(error), rows: [] }));
  check(listed.rows.length === 2 && /^2 games/.test(listed.note),
        'a replay with a recording time no date holds is listed with the others',
        JSON.stringify(listed));
}

// A game played in the page is kept as a replay in the browser, listed under "Replays" with
// its result and downloaded from there, and kwadox2-sim proves the download: the two hosts
// run one machine.
async function recordInThePage(browser, url) {
  const page = await newPage(browser, { acceptDownloads: true });
  await page.goto(url);
  const empty = await replayList(page);
  check(empty.open && empty.rows.length === 0 && /No game/.test(empty.note),
        'a new browser\'s list of replays says there is none', JSON.stringify(empty));
  await page.keyboard.press('Escape');
  check(!await page.evaluate(() => document.getElementById('replays').open),
        'Esc closes the list of replays');
  if (!check(await openMenu(page, url) !== null, 'the page reaches the menu for a replay')) return;
  await typeName(page, 'Replay');
  if (!check(await startGame(page) !== null, 'a game starts for its replay')) return;
  // While the list is open, the keys are the list's: none moves the piece or ends the game.
  // Once the whole piece is in the well (part of it may start above), where it is; then the
  // list over the screen.
  await page.waitForTimeout(1000);
  const before = piece(await shot(page, 'replays-before.png', options.shots));
  await replayList(page);
  for (const key of ['ArrowLeft', 'ArrowLeft', 'ArrowLeft', 'Tab', 'Escape']) {
    await page.keyboard.press(key);
  }
  const after = await shot(page, 'replays-after.png', options.shots);
  check(isGame(after) && Math.abs(piece(after).x - before.x) < CELL_WIDTH / 2 &&
        !await page.evaluate(() => document.getElementById('replays').open),
        'keys pressed in the list of replays stay there, and Esc closes it',
        `x ${before.x.toFixed(1)} to ${piece(after).x.toFixed(1)}`);
  for (const key of ['ArrowLeft', 'ArrowLeft', 'ArrowUp', 'ArrowRight']) {
    await page.keyboard.press(key);
    await page.waitForTimeout(150);
  }
  await dropForPoints(page, 2500);
  await page.keyboard.press('Escape');
  await waitForState(page, () => window.kwadox.storage.saves > 0 &&
                                 !window.kwadox.storage.saving, null, 15000);
  await page.waitForTimeout(1000);
  const replays = Object.entries(await storedReplays(page));
  const listed = await replayList(page);
  let download = null;
  if (listed.rows.length === 1) {
    const [started] = await Promise.all([page.waitForEvent('download'),
                                         page.click('#replays-list button')]);
    download = started;
  }
  const file = path.join(options.shots, 'web-game.kx2r');
  if (download) await download.saveAs(file);
  if (replays.length === 1) await checkForgedTime(page, replays[0][1]);
  await page.context().close();
  if (!check(replays.length === 1, 'the page keeps the game as one replay in IndexedDB',
             replays.map(([name]) => name).join(', '))) return;
  const stored = replays[0][0].replace(/^.*\//, '');
  check(listed.rows.length === 1 && listed.rows[0][1] === 'Kill',
        'the list of replays shows the Kill game', JSON.stringify(listed));
  if (!check(download !== null && download.suggestedFilename() === stored &&
             /^\d{8}-\d{6}-game001\.kx2r$/.test(stored),
             'its Download gives the file under the name the program gave it',
             download ? download.suggestedFilename() : 'no download')) return;
  check(Buffer.compare(fs.readFileSync(file), Buffer.from(replays[0][1])) === 0,
        'the downloaded replay is the stored one, byte for byte');
  if (!options.sim) return;
  const { printed, status } = verified(file);
  console.log(printed.trim());
  check(status === 0 && /verified: the replay gives the result the file claims/.test(printed),
        'kwadox2-sim --verify proves the downloaded game', `status ${status}`);
  check(/name {4}: Replay\n/.test(printed), 'the proved entry is the page player\'s');
  const [, , score, lines, killed] = listed.rows[0];
  check(new RegExp(`score {3}: ${score}\n`).test(printed) &&
        new RegExp(`killed {2}: ${killed}\n`).test(printed) &&
        new RegExp(`lines {3}: ${lines}\n`).test(printed),
        'the list shows the proved score, killed and lines', listed.rows[0].join(' | '));
}

// --- Two tabs --------------------------------------------------------------------------

// The score file as this browser keeps it, as text (one byte a character), or ''.
function storedScoreFile(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('/kwadox2');
    open.onerror = () => resolve('');
    open.onsuccess = () => {
      const files = open.result.transaction('FILE_DATA').objectStore('FILE_DATA');
      const read = files.get('/kwadox2/KWADOX2.HST');
      read.onerror = () => resolve('');
      read.onsuccess = () => {
        const bytes = read.result ? read.result.contents : [];
        resolve(String.fromCharCode(...bytes));
      };
    };
  }));
}

// A Kill game under `name` in a tab at the menu, back to its high-score display.
async function playKillGame(page, name) {
  await typeName(page, name);
  if (!await startGame(page)) return false;
  await dropForPoints(page, 2500);
  await page.keyboard.press('Escape');
  return waitForState(page, () => window.kwadox.storage.saves > 0 &&
                                  !window.kwadox.storage.saving, null, 15000);
}

async function playInTwoTabs(browser, url) {
  const context = await browser.newContext({ viewport: { width: 800, height: 640 } });
  const first = await context.newPage();
  const second = await context.newPage();
  watch(first);
  watch(second);
  // Both tabs are open, and have loaded the page, before either plays.
  await first.goto(url);
  await second.goto(url);
  await waitUntilReady(first);
  await waitUntilReady(second);

  await first.bringToFront();
  await first.keyboard.press('Enter');
  if (!check(await passTitle(first) !== null, 'the first tab plays')) return;
  check(await playKillGame(first, 'Ann'), 'the first tab plays a Kill game for Ann');

  await second.bringToFront();
  await second.keyboard.press('Enter');
  const elsewhere = second.getByRole('button', { name: 'Play here' });
  check(await elsewhere.isVisible() &&
        /open in another tab/.test(await second.locator('#elsewhere').innerText()),
        'the second tab says the game is open in another tab and offers to play there');
  await elsewhere.click();
  check(await passTitle(second) !== null, 'the second tab takes the game over');
  check(/moved to another tab/.test(await first.locator('#elsewhere').innerText()) &&
        await first.getByRole('button', { name: 'Play here' }).isVisible(),
        'the first tab says the game has moved');
  check(await playKillGame(second, 'Bob'), 'the second tab plays a Kill game for Bob');
  const secondReport = await quit(second);
  check(secondReport !== null, 'the second tab quits');

  await first.bringToFront();
  await first.getByRole('button', { name: 'Play here' }).click();
  await waitUntilReady(first);
  await first.keyboard.press('Enter');
  check(await passTitle(first) !== null, 'the first tab plays again');
  const firstReport = await quit(first);
  check(firstReport !== null, 'the first tab quits');

  const third = await context.newPage();
  watch(third);
  await third.goto(url);
  await waitUntilReady(third);
  const tables = await storedScoreFile(third);
  const shown = [reportedKill(firstReport), reportedKill(secondReport)];
  check(shown.every((result) => result && result.score > 0), 'both exit reports show a result',
        JSON.stringify(shown));
  for (const name of new Set(['Ann', 'Bob', ...shown.map((result) => result && result.name)])) {
    check(tables.includes(name), `the third tab's tables hold ${name}'s result`);
  }
  await context.close();
  await handOverWhileStarting(browser, url);
}

// Another tab asks for the game just after this tab has begun to start it, while its files
// are still loading: this tab lets the game go and never plays it, as a tab that played on
// without the lock would write its copy of the tables over the other tab's.
async function handOverWhileStarting(browser, url) {
  const page = await newPage(browser);
  await page.addInitScript(() => {
    const channels = [];
    const Channel = window.BroadcastChannel;
    window.BroadcastChannel = class extends Channel {
      constructor(...args) {
        super(...args);
        channels.push(this);
      }
    };
    // The other tab's request comes in right after the page has told its worker to start.
    const post = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function (message, ...rest) {
      post.call(this, message, ...rest);
      if (!message || message.type !== 'start') return;
      const asked = new MessageEvent('message', { data: 'take-over' });
      for (const channel of channels) {
        if (channel.onmessage) channel.onmessage(asked);
      }
    };
  });
  await page.goto(url);
  await waitUntilReady(page);
  await page.keyboard.press('Enter');
  await page.waitForTimeout(2500);
  const after = await page.evaluate(async () => ({
    state: window.kwadox.state, frames: window.kwadox.frames,
    held: (await navigator.locks.query()).held.length,
    moved: /moved to another tab/.test(document.getElementById('elsewhere').innerText),
  }));
  check(after.state === 'moved' && after.frames === 0 && after.held === 0 && after.moved,
        'a tab asked for the game while starting it lets it go and does not play',
        JSON.stringify(after));
  await page.context().close();
}

// --- Offline ---------------------------------------------------------------------------

async function playOffline(browser) {
  const server = await serve(options.page);
  const page = await newPage(browser);
  await page.goto(server.url);
  await waitUntilReady(page);
  const kept = await waitForState(page, async () => {
    const registration = await navigator.serviceWorker.ready;
    return registration.active !== null && navigator.serviceWorker.controller !== null &&
           (await (await caches.open('kwadox2-page')).keys()).length >= 10;
  }, null, 20000);
  check(kept, 'after the first visit a service worker keeps the page');
  server.stop();
  await page.context().setOffline(true);
  await page.reload();
  const ready = await waitUntilReady(page);
  await page.keyboard.press('Enter');
  check(ready && await passTitle(page) !== null, 'with the network gone, a reload plays');
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    const data = await (await fetch(link.href)).json();
    const largest = data.icons.reduce((a, b) => (parseInt(b.sizes) > parseInt(a.sizes) ? b : a));
    const icon = await createImageBitmap(await (await fetch(new URL(largest.src, link.href))).blob());
    return { name: data.name, display: data.display, start: data.start_url,
             icon: icon.width >= 144 && icon.width === icon.height };
  }).catch((error) => ({ error: String(error) }));
  check(manifest.name === 'KWADOX2' && manifest.icon && manifest.start,
        'the web app manifest and the game\'s icon are there offline', JSON.stringify(manifest));
  await page.context().close();
}

// --- Loading slowly --------------------------------------------------------------------

async function loadSlowly(browser, url) {
  const page = await newPage(browser);
  const session = await page.context().newCDPSession(page);
  await session.send('Network.enable');
  await session.send('Network.emulateNetworkConditions', {
    offline: false, latency: 20, downloadThroughput: SLOW_BYTES_PER_SECOND,
    uploadThroughput: SLOW_BYTES_PER_SECOND,
  });
  const started = Date.now();
  await page.goto(url, { waitUntil: 'commit' });
  await page.locator('#progress').waitFor({ state: 'visible', timeout: 10000 });
  const shownMs = Date.now() - started;
  console.log(`at 50 KB/s the loading progress showed ${shownMs} ms after the page was asked for`);
  check(shownMs <= PROGRESS_WITHIN_MS, 'at 50 KB/s the loading progress shows within 500 ms',
        `${shownMs} ms`);
  await waitForState(page, () => window.kwadox && window.kwadox.loaded > 0, null, 10000);
  const text = await page.locator('#loading-text').innerText();
  check(/\d+%/.test(text), 'the progress tells how much has loaded', text);
  await page.keyboard.press('Enter');
  check(await page.locator('#key-taken').isVisible(), 'a key pressed while loading is shown taken');
  const ran = await waitForState(page, () => window.kwadox.state === 'running', null, 40000);
  check(ran, 'the game starts by itself with that key once loaded',
        `after ${((Date.now() - started) / 1000).toFixed(1)} s`);
  check(await waitForState(page, () => window.kwadox.audio.frames > 0, null, 10000),
        'with its sound, which that key started');
  await page.context().close();
  for (const file of ['kwadox2-machine.js', 'kwadox2.wasm']) await loadWithout(browser, url, file);
}

// A file of the game that cannot be had: once the others have loaded, the page still says
// that the game could not be loaded, and why.
async function loadWithout(browser, url, file) {
  const page = await newPage(browser);
  await page.route(`**/${file}`, (route) => route.fulfill({ status: 404, body: '' }));
  await page.goto(url);
  await page.waitForTimeout(2000);
  const shown = await page.evaluate(() => ({
    panel: document.getElementById('loading-text').textContent,
    status: document.getElementById('status').textContent,
  }));
  check(/could not be loaded/.test(shown.panel) && /could not be loaded/.test(shown.status),
        `without ${file} the page says that the game could not be loaded`, JSON.stringify(shown));
  await page.context().close();
}

// --- Sound refused or missing ----------------------------------------------------------

async function soundRefusedOrMissing(browser, url) {
  const missing = await newPage(browser);
  await missing.addInitScript(() => {
    delete window.AudioContext;
    delete window.webkitAudioContext;
    delete window.AudioWorkletNode;
    // Nor can it give a canvas to a worker: the page draws the frames the worker sends.
    delete HTMLCanvasElement.prototype.transferControlToOffscreen;
  });
  await missing.goto(url);
  await waitUntilReady(missing);
  await missing.keyboard.press('Enter');
  const silent = await passTitle(missing);
  check(await missing.locator('#sound-notice').isVisible() &&
        /no Web Audio/.test(await missing.locator('#sound-notice').innerText()) &&
        (await state(missing)).audio.state !== 'on',
        'without Web Audio the page says so and does not claim sound');
  check(silent !== null, 'without Web Audio the game plays silently');
  check((await state(missing)).drawing === 'sent' && silent !== null,
        'without OffscreenCanvas the page draws the frames the worker sends');
  await missing.context().close();

  // A browser that keeps the context suspended until asked again.
  const refused = await newPage(browser);
  await refused.addInitScript(() => {
    window.refuseSound = true;
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor(...args) {
        super(...args);
        if (window.refuseSound) this.suspend();
      }

      resume() {
        return window.refuseSound ? Promise.resolve() : super.resume();
      }
    };
  });
  await refused.goto(url);
  await waitUntilReady(refused);
  await refused.keyboard.press('Enter');
  const retry = refused.getByRole('button', { name: 'Try sound again' });
  await retry.waitFor({ state: 'visible', timeout: 5000 }).catch(() => {});
  check(await retry.isVisible() && (await state(refused)).audio.state === 'refused',
        'sound the browser refuses is told, with a way to try again');
  await refused.evaluate(() => { window.refuseSound = false; });
  await retry.click();
  check(await waitForState(refused, () => window.kwadox.audio.state === 'on', null, 5000) &&
        !await refused.locator('#sound-notice').isVisible(),
        'trying again starts the sound and the notice goes');

  await refused.locator('#volume').fill('30');
  await refused.getByRole('button', { name: 'Mute' }).click();
  await refused.reload();
  await waitUntilReady(refused);
  check(await refused.locator('#volume').inputValue() === '30' &&
        await refused.getByRole('button', { name: 'Mute' }).getAttribute('aria-pressed') === 'true',
        'the volume and the mute are kept over a reload');
  await refused.context().close();
}

// --- Layout ----------------------------------------------------------------------------

async function layOut(browser, url) {
  for (const { name, ...contextOptions } of LAYOUTS) {
    const page = await newPage(browser, contextOptions);
    await page.goto(url);
    await waitUntilReady(page);
    await page.waitForTimeout(200);
    const fit = await page.evaluate(() => {
      const root = document.documentElement;
      const canvas = document.getElementById('canvas').getBoundingClientRect();
      const buttons = [...document.querySelectorAll('#touch button')]
          .filter((button) => button.checkVisibility())
          .map((button) => button.getBoundingClientRect());
      const inside = (box) => box.left >= 0 && box.top >= 0 && box.right <= innerWidth + 0.5 &&
                              box.bottom <= innerHeight + 0.5;
      return {
        scrolls: root.scrollWidth > root.clientWidth || root.scrollHeight > root.clientHeight ||
                 document.body.scrollHeight > innerHeight,
        ratio: canvas.width / canvas.height,
        width: canvas.width,
        height: canvas.height,
        buttons: buttons.length,
        buttonsInside: buttons.every(inside),
        canvasInside: inside(canvas),
      };
    });
    check(!fit.scrolls, `at ${name} the page does not scroll`);
    check(Math.abs(fit.ratio - 4 / 3) < 0.02 && fit.canvasInside && fit.width >= 0.5 *
          Math.min(contextOptions.viewport.width, (contextOptions.viewport.height * 4) / 3),
          `at ${name} the game keeps 4:3, large and whole`,
          `${fit.width.toFixed(0)} x ${fit.height.toFixed(0)}`);
    if (contextOptions.hasTouch) {
      check(fit.buttons >= 6 && fit.buttonsInside, `at ${name} the touch buttons fit`,
            `${fit.buttons} buttons`);
    }
    await page.context().close();
  }
}

main().catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exit(1);
});
