// SPDX-License-Identifier: GPL-2.0-or-later
// What the page tests share: the checks' tally, a static server for the page, the regions of
// the game's screen and how to recognise its screens, and the steps a player takes through
// the page with Playwright (start, pass the title, name, play, quit).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

import { Screen } from './screen_image.mjs';

// Screen regions (pixels of the 320 x 200 screen): the menu's name field, the well of the game
// screen, the first letters of a typed name and the menu's buttons.
export const NAME_FIELD = [7, 139, 143, 146];
export const NAME_START = [7, 139, 20, 146];
export const MODE_FIELD = [8, 113, 46, 122];
export const NEXT_MODE_BUTTON = [16, 104];
export const START_BUTTON = [16, 71];
export const GAME_MODES = 3;
export const POINTER_ASIDE = [150, 60];
export const WELL = [115, 8, 204, 185];
export const CELL_WIDTH = 9;
export const CELL_HEIGHT = 8;
// The top rows of the well, where a new piece falls clear of those that have landed.
export const WELL_TOP = [WELL[0], WELL[1], WELL[2], WELL[1] + 17 * CELL_HEIGHT];
// The longest name the menu keeps.
const NAME_LIMIT = 12;

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

const tally = { checks: 0, failures: 0 };

export function check(condition, what, detail = '') {
  tally.checks++;
  if (condition) {
    console.log(`ok: ${what}`);
  } else {
    tally.failures++;
    console.log(`FAILED: ${what}${detail ? ` (${detail})` : ''}`);
  }
  return condition;
}

export function fail(what) {
  check(false, what);
}

export function tallied() {
  return { ...tally };
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Serves the files of `folder` on a port of its own; `stop()` closes every connection.
export function serve(folder) {
  const sockets = new Set();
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
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        stop: () => {
          server.close();
          for (const socket of sockets) socket.destroy();
        },
      });
    });
  });
}

// --- The game's screens ----------------------------------------------------------------

export function isTitle(screen) {
  const all = screen.measure(0, 0, 319, 199);
  return all.mean < 60 && all.bright > 1000 && all.colours > 8;
}

export function isMenu(screen) {
  const all = screen.measure(0, 0, 319, 199);
  return all.mean > 100 && all.colours > 24 && screen.measure(...NAME_FIELD).mean < 100;
}

// The game screen with its first piece: a dark well holding only a few lit cells.
export function isGame(screen) {
  const well = screen.measure(...WELL);
  return well.mean < 30 && well.bright >= 4 * CELL_WIDTH && well.bright <= 8 * 9 * 8 &&
         screen.measure(0, 0, 319, 199).colours > 16;
}

// Where the well's lit cells are (in `region`, the whole well unless told): their middle, the
// top of the box around them, and its width and height in cells.
export function piece(screen, region = WELL, threshold = 48) {
  const lit = screen.measure(...region, threshold);
  let [left, top, right, bottom] = [Infinity, Infinity, -Infinity, -Infinity];
  for (let y = region[1]; y <= region[3]; y++) {
    for (let x = region[0]; x <= region[2]; x++) {
      if (screen.luma(x, y) <= threshold) continue;
      [left, top, right, bottom] = [Math.min(left, x), Math.min(top, y), Math.max(right, x),
                                    Math.max(bottom, y)];
    }
  }
  return { x: lit.brightX, y: lit.brightY, top,
           columns: Math.round((right - left + 1) / CELL_WIDTH),
           rows: Math.round((bottom - top + 1) / CELL_HEIGHT) };
}

// --- A player with Playwright ----------------------------------------------------------

export function state(page) {
  return page.evaluate(() => JSON.parse(JSON.stringify(window.kwadox)));
}

export async function shot(page, name, shots) {
  const file = shots ? path.join(shots, name) : undefined;
  return new Screen(await page.locator('#canvas').screenshot({ path: file }));
}

// Takes screenshots until `test` accepts one, for at most `seconds`; null when none did.
export async function waitForScreen(page, name, test, seconds, shots) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const screen = await shot(page, name, shots);
    if (test(screen)) return screen;
    await page.waitForTimeout(250);
  }
  return null;
}

export function waitForState(page, test, arg, ms) {
  return page.waitForFunction(test, arg, { timeout: ms }).then(() => true, () => false);
}

// Where a pixel of the 320 x 200 screen is on the page.
export async function pagePoint(page, x, y) {
  const box = await page.locator('#canvas').boundingBox();
  return [box.x + ((x + 0.5) * box.width) / 320, box.y + ((y + 0.5) * box.height) / 200];
}

// Clicks the left button over a pixel of the screen, then moves the pointer out of the way.
export async function clickScreen(page, x, y) {
  await page.mouse.click(...(await pagePoint(page, x, y)));
  await page.mouse.move(...(await pagePoint(page, ...POINTER_ASIDE)));
}

export function waitUntilReady(page) {
  return waitForState(page, () => window.kwadox && window.kwadox.state === 'ready', null, 60000);
}

// From the title (the program has started) to the menu: a key once the title has shown its
// lettering. `pass` gives that key (a key press or a tap).
export async function passTitle(page, pass = () => page.keyboard.press('Space')) {
  if (!await waitForScreen(page, 'title.png', isTitle, 15)) return null;
  await page.waitForTimeout(1500);
  await pass();
  return waitForScreen(page, 'menu.png', isMenu, 20);
}

// Loads the page, starts the program with Enter and passes the title: the menu, or null.
export async function openMenu(page, url) {
  await page.goto(url);
  if (!await waitUntilReady(page)) return null;
  await page.keyboard.press('Enter');
  return passTitle(page);
}

// Replaces the menu's name with `name`.
export async function typeName(page, name) {
  for (let i = 0; i < NAME_LIMIT; i++) await page.keyboard.press('Backspace');
  await page.keyboard.type(name, { delay: 60 });
  await page.waitForTimeout(300);
}

// Enter in the menu: the game screen with its first piece, or null.
export async function startGame(page) {
  await page.keyboard.press('Enter');
  return waitForScreen(page, 'game.png', isGame, 20);
}

// Drops pieces for a while, for points.
export async function dropForPoints(page, ms) {
  await page.keyboard.down('Space');
  await page.waitForTimeout(ms);
  await page.keyboard.up('Space');
}

// Esc until the program has ended (it ends the game, passes the result screens and quits
// at the menu): the exit report, or null.
export async function quit(page) {
  const end = Date.now() + 40000;
  while ((await state(page)).state !== 'ended' && Date.now() < end) {
    await page.keyboard.press('Escape');
    await page.waitForTimeout(1500);
  }
  if ((await state(page)).state !== 'ended') return null;
  return page.locator('#report-text').innerText();
}

// The best Kill result an exit report shows: { name, score }.
export function reportedKill(report) {
  const match = /^Kill\s*:\s*(.*?)\s+(-?\d+)\s+\(CRC/m.exec(report || '');
  return match ? { name: match[1], score: Number(match[2]) } : null;
}
