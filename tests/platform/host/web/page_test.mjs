// Plays the KWADOX2 page in a headless Chromium, as a player would: the page says what to
// press, the first key starts the game with sound, a key passes the title, a name is typed in
// the menu, a game starts and its piece moves; quitting shows the exit report, and after a
// reload the menu has the name again (the score file is kept in IndexedDB). What it sees is
// read from screenshots of the canvas. It also reports the page's size and its time to the
// first frame.
//
// node page_test.mjs --page DIR --modules DIR --chromium PATH --shots DIR
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

import { Screen } from './screen_image.mjs';

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) {
  options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
}
for (const name of ['page', 'modules', 'chromium', 'shots']) {
  if (!options[name]) {
    console.error(`usage: node page_test.mjs --page DIR --modules DIR --chromium PATH --shots DIR`);
    process.exit(2);
  }
}
const require = createRequire(path.join(options.modules, 'package.json'));
const { chromium } = require('playwright-core');

// Screen regions (pixels of the 320 x 200 screen): the menu's name field, the well of the game
// screen, and the first letters of a typed name.
const NAME_FIELD = [7, 139, 143, 146];
const NAME_START = [7, 139, 20, 146];
const MODE_FIELD = [8, 113, 46, 122];
const NEXT_MODE_BUTTON = [16, 104];
const GAME_MODES = 3;
const POINTER_ASIDE = [150, 60];
const WELL = [115, 8, 204, 185];
const CELL_WIDTH = 9;
const PLAYER_NAME = 'Web';

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

let failures = 0;
let checks = 0;
function check(condition, what, detail = '') {
  checks++;
  if (condition) {
    console.log(`ok: ${what}`);
  } else {
    failures++;
    console.log(`FAILED: ${what}${detail ? ` (${detail})` : ''}`);
  }
  return condition;
}

function serve(folder) {
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://127.0.0.1').pathname.slice(1) || 'index.html';
    const file = path.join(folder, path.basename(name));
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      const type = CONTENT_TYPES[path.extname(file)] || 'application/octet-stream';
      response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store',
                                'Content-Length': data.length });
      response.end(data);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

function pageSize(folder) {
  const sizes = {};
  for (const file of ['kwadox2.wasm', 'kwadox2.js', 'kwadox2-page.js', 'index.html',
                      'kwadox2-page.css']) {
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

async function main() {
  fs.mkdirSync(options.shots, { recursive: true });
  const server = await serve(options.page);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: options.chromium,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    const context = await browser.newContext({ viewport: { width: 800, height: 640 } });
    const page = await context.newPage();
    page.on('pageerror', (error) => {
      failures++;
      console.log(`FAILED: the page threw ${error}`);
    });
    await play(page, url);
  } finally {
    await browser.close();
    server.close();
  }
  const sizes = pageSize(options.page);
  const program = sizes['kwadox2.wasm'];
  const script = sizes['kwadox2.js'];
  console.log(`page size: wasm ${kilobytes(program.raw)} (gzip ${kilobytes(program.gzip)}, ` +
              `brotli ${kilobytes(program.brotli)}), script ${kilobytes(script.raw)} ` +
              `(gzip ${kilobytes(script.gzip)}, brotli ${kilobytes(script.brotli)}); ` +
              `wasm + script gzip ${kilobytes(program.gzip + script.gzip)}, ` +
              `brotli ${kilobytes(program.brotli + script.brotli)}`);
  console.log(`${checks - failures} passed, ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
}

function state(page) {
  return page.evaluate(() => JSON.parse(JSON.stringify(window.kwadox)));
}

async function shot(page, name) {
  const png = await page.locator('#canvas').screenshot({ path: path.join(options.shots, name) });
  return new Screen(png);
}

// Takes screenshots until `test` accepts one, for at most `seconds`; null when none did.
async function waitForScreen(page, name, test, seconds) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const screen = await shot(page, name);
    if (test(screen)) return screen;
    await page.waitForTimeout(250);
  }
  return null;
}

function isTitle(screen) {
  const all = screen.measure(0, 0, 319, 199);
  return all.mean < 60 && all.bright > 1000 && all.colours > 8;
}

function isMenu(screen) {
  const all = screen.measure(0, 0, 319, 199);
  return all.mean > 100 && all.colours > 24 && screen.measure(...NAME_FIELD).mean < 100;
}

// Where a pixel of the 320 x 200 screen is on the page.
async function pagePoint(page, x, y) {
  const box = await page.locator('#canvas').boundingBox();
  return [box.x + ((x + 0.5) * box.width) / 320, box.y + ((y + 0.5) * box.height) / 200];
}

// Clicks the left button over a pixel of the screen, then moves the pointer out of the way.
async function clickScreen(page, x, y) {
  await page.mouse.click(...(await pagePoint(page, x, y)));
  await page.mouse.move(...(await pagePoint(page, ...POINTER_ASIDE)));
}

// The game screen with its first piece: a dark well holding only a few lit cells.
function isGame(screen) {
  const well = screen.measure(...WELL);
  return well.mean < 30 && well.bright >= 4 * CELL_WIDTH && well.bright <= 8 * 9 * 8 &&
         screen.measure(0, 0, 319, 199).colours > 16;
}

async function startPage(page, url, first) {
  await page.goto(url);
  await page.waitForFunction(() => window.kwadox && window.kwadox.state === 'ready', null,
                             { timeout: 60000 });
  if (first) {
    const startText = await page.locator('#start').innerText();
    check(await page.locator('#start').isVisible() && /Press any key/.test(startText),
          'the page says what to press to start', startText);
    check((await state(page)).audio.state === 'off', 'no sound before a key press');
  }
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.kwadox.frames > 0, null, { timeout: 20000 });
  const title = await waitForScreen(page, first ? 'title.png' : 'title-again.png', isTitle, 15);
  check(title !== null, 'the title is drawn');
  // The title takes its key once it has shown its lettering.
  await page.waitForTimeout(1500);
  await page.keyboard.press('Space');
  return waitForScreen(page, first ? 'menu.png' : 'menu-after-reload.png', isMenu, 20);
}

async function play(page, url) {
  const menu = await startPage(page, url, true);
  const started = await state(page);
  console.log(`time to first frame: ${(started.firstFrameMs - started.startMs).toFixed(0)} ms ` +
              `after the key press; the program was ready ${started.readyMs.toFixed(0)} ms ` +
              `after the page began to load`);
  if (!check(menu !== null, 'the menu is drawn after a key passed the title')) return;

  await page.waitForFunction(() => window.kwadox.audio.frames > 0 && window.kwadox.audio.peak > 0.01,
                             null, { timeout: 10000 }).catch(() => {});
  const audio = (await state(page)).audio;
  check(audio.state === 'on' && audio.frames > 0 && audio.peak > 0.01,
        'sound reaches the Web Audio node after the key press',
        `${audio.frames} frames, peak ${audio.peak.toFixed(3)}`);

  for (let i = 0; i < 12; i++) await page.keyboard.press('Backspace');
  await page.waitForTimeout(400);
  const empty = await shot(page, 'menu-empty-name.png');
  await page.keyboard.type(PLAYER_NAME, { delay: 80 });
  await page.waitForTimeout(400);
  const named = await shot(page, 'menu-name.png');
  check(named.difference(empty, ...NAME_START) > 20, 'the typed name appears in the menu');

  await clickScreen(page, ...NEXT_MODE_BUTTON);
  await page.waitForTimeout(400);
  const nextMode = await shot(page, 'menu-next-mode.png');
  check(nextMode.difference(named, ...MODE_FIELD) > 10,
        'a click on the menu\'s button for the next game changes the game');
  for (let i = 1; i < GAME_MODES; i++) {
    await clickScreen(page, ...NEXT_MODE_BUTTON);
    await page.waitForTimeout(400);
  }
  const firstMode = await shot(page, 'menu-first-mode.png');
  check(firstMode.difference(named, ...MODE_FIELD) < 5, 'three clicks come back to the first game');

  await page.keyboard.press('F11');
  await page.waitForTimeout(300);
  const full = await page.evaluate(() => document.fullscreenElement && document.fullscreenElement.id);
  await page.keyboard.press('F11');
  await page.waitForTimeout(300);
  const windowed = await page.evaluate(() => document.fullscreenElement === null);
  check(full === 'screen' && windowed, 'F11 shows the screen full screen and back');
  await page.waitForTimeout(300);
  const afterFullScreen = await shot(page, 'menu-after-full-screen.png');
  check(isMenu(afterFullScreen) && afterFullScreen.difference(named, ...NAME_START) < 8,
        'the menu is drawn again after full screen, F11 not taken as a key');

  await page.keyboard.press('Enter');
  const game = await waitForScreen(page, 'game.png', isGame, 20);
  if (!check(game !== null, 'a game starts with its screen and a falling piece')) return;
  const before = game.measure(...WELL).brightX;
  for (let i = 0; i < 3; i++) {
    await page.keyboard.press('ArrowLeft');
    await page.waitForTimeout(80);
  }
  await page.waitForTimeout(300);
  const moved = await shot(page, 'game-moved.png');
  const after = moved.measure(...WELL).brightX;
  check(after < before - CELL_WIDTH, 'the piece moves left with the arrow key',
        `its middle went from x ${before.toFixed(1)} to ${after.toFixed(1)}`);

  // Esc ends the game, passes the result screens and quits at the menu.
  const end = Date.now() + 30000;
  while ((await state(page)).state !== 'ended' && Date.now() < end) {
    await page.keyboard.press('Escape');
    await page.waitForTimeout(1500);
  }
  const ended = await state(page);
  if (!check(ended.state === 'ended' && ended.exitStatus === 0, 'Esc quits the program',
             `state ${ended.state}, status ${ended.exitStatus}`)) {
    return;
  }
  const report = await page.locator('#report-text').innerText();
  check(await page.locator('#report').isVisible() && report.trim().length > 0,
        'the exit report is shown on the page');
  console.log(`exit report:\n${report}`);
  await page.waitForFunction(() => window.kwadox.storage.saves > 0 && !window.kwadox.storage.saving,
                             null, { timeout: 10000 }).catch(() => {});
  const storage = (await state(page)).storage;
  check(storage.saves > 0 && !storage.saving && storage.error === null,
        'the score file was saved to IndexedDB', JSON.stringify(storage));

  const again = await startPage(page, url, false);
  if (!check(again !== null, 'the menu is drawn after a reload')) return;
  check(again.difference(named, ...NAME_START) < 8 && again.difference(empty, ...NAME_START) > 20,
        'the name typed before the reload is in the menu again');
}

main().catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exit(1);
});
