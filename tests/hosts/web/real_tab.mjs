// SPDX-License-Identifier: GPL-2.0-or-later
// The hidden-page check with a real second tab: a headful Chromium on the X display (Xvfb in
// the test command) plays a game in one tab, opens a second tab in front of it for 4 s and
// goes back. The first tab is hidden meanwhile, and its piece has not fallen in that time.
// Driven over the DevTools protocol directly: Playwright keeps every page it drives visible.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {
  CELL_HEIGHT, WELL_TOP, check, fail, isGame, isMenu, isTitle, piece, sleep,
} from './page_driver.mjs';
import { Screen } from './screen_image.mjs';

const BACKGROUND_MS = 4000;
const KEYS = {
  Enter: { code: 'Enter', key: 'Enter', windowsVirtualKeyCode: 13, text: '\r' },
  Space: { code: 'Space', key: ' ', windowsVirtualKeyCode: 32, text: ' ' },
};

// A DevTools protocol connection to the browser, with sessions of the pages attached.
class Devtools {
  constructor(socket) {
    this.socket = socket;
    this.next = 1;
    this.waiting = new Map();
    socket.on('message', (data) => {
      const message = JSON.parse(String(data));
      const reply = this.waiting.get(message.id);
      if (!reply) return;
      this.waiting.delete(message.id);
      if (message.error) {
        reply.reject(new Error(`${message.error.message} (${reply.method})`));
      } else {
        reply.resolve(message.result);
      }
    });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    this.socket.send(JSON.stringify({ id, method, params, sessionId }));
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject, method }));
  }

  async evaluate(sessionId, expression) {
    const result = await this.send('Runtime.evaluate',
                                   { expression, awaitPromise: true, returnByValue: true },
                                   sessionId);
    return result.result.value;
  }

  async waitFor(sessionId, expression, ms) {
    const end = Date.now() + ms;
    while (Date.now() < end) {
      if (await this.evaluate(sessionId, expression).catch(() => false)) return true;
      await sleep(100);
    }
    return false;
  }

  async press(sessionId, name) {
    const key = KEYS[name];
    await this.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key }, sessionId);
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key, text: undefined },
                    sessionId);
  }

  async shot(sessionId) {
    const box = await this.evaluate(sessionId, `(() => {
      const box = document.getElementById('canvas').getBoundingClientRect();
      return { x: box.x, y: box.y, width: box.width, height: box.height, scale: 1 };
    })()`);
    const { data } = await this.send('Page.captureScreenshot', { format: 'png', clip: box },
                                     sessionId);
    return new Screen(Buffer.from(data, 'base64'));
  }

  async waitForScreen(sessionId, test, seconds) {
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      const screen = await this.shot(sessionId);
      if (test(screen)) return screen;
      await sleep(250);
    }
    return null;
  }
}

function launch(chromium, profile, url) {
  const args = ['--remote-debugging-port=0', `--user-data-dir=${profile}`, '--no-first-run',
                '--no-default-browser-check', '--disable-gpu', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--window-size=900,760', url];
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  const browser = spawn(chromium, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  return new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('Chromium did not start')), 30000);
    browser.stderr.on('data', (data) => {
      text += data;
      const match = /DevTools listening on (ws:\S+)/.exec(text);
      if (match) {
        clearTimeout(timer);
        resolve({ browser, endpoint: match[1] });
      }
    });
    browser.once('exit', () => reject(new Error(`Chromium ended: ${text.slice(-400)}`)));
  });
}

async function play(devtools, url) {
  const { targetInfos } = await devtools.send('Target.getTargets');
  const first = targetInfos.find((target) => target.type === 'page');
  const { sessionId } = await devtools.send('Target.attachToTarget',
                                            { targetId: first.targetId, flatten: true });
  const ready = `window.kwadox && window.kwadox.state === 'ready'`;
  if (!await devtools.waitFor(sessionId, ready, 60000)) return fail('the page loads in a tab');
  await devtools.press(sessionId, 'Enter');
  if (!await devtools.waitForScreen(sessionId, isTitle, 15)) return fail('the title is drawn');
  await sleep(1500);
  await devtools.press(sessionId, 'Space');
  if (!await devtools.waitForScreen(sessionId, isMenu, 20)) return fail('the menu is drawn');
  await devtools.press(sessionId, 'Enter');
  if (!await devtools.waitForScreen(sessionId, isGame, 20)) return fail('a game starts');
  await sleep(300);
  const before = piece(await devtools.shot(sessionId), WELL_TOP);

  const { targetId } = await devtools.send('Target.createTarget', { url: 'about:blank' });
  await sleep(500);
  const behind = await devtools.evaluate(sessionId,
                                         `[document.visibilityState, window.kwadox.paused]`);
  check(behind[0] === 'hidden' && behind[1] === true,
        'behind a second tab the game\'s tab is hidden and stands still', String(behind));
  await sleep(BACKGROUND_MS);
  await devtools.send('Target.activateTarget', { targetId: first.targetId });
  await devtools.waitFor(sessionId, `document.visibilityState === 'visible'`, 5000);
  const back = piece(await devtools.shot(sessionId), WELL_TOP);
  // A row may pass while the second tab opens and closes; the 4 s behind it would be seven.
  check(Math.abs(back.y - before.y) < 2 * CELL_HEIGHT,
        'back in front, the piece is where it was before the second tab',
        `y ${before.y.toFixed(1)} then ${back.y.toFixed(1)}`);
  await sleep(3000);
  const later = piece(await devtools.shot(sessionId), WELL_TOP);
  check(later.y > back.y + 2 * CELL_HEIGHT, 'the piece falls again once the tab is in front',
        `y ${back.y.toFixed(1)} then ${later.y.toFixed(1)}`);
  await devtools.send('Target.closeTarget', { targetId });
  return undefined;
}

export async function playInRealTabs(chromium, modules, url) {
  if (!process.env.DISPLAY) {
    fail('a real second tab: no X display (the test command runs this under xvfb-run)');
    return;
  }
  const require = createRequire(path.join(modules, 'package.json'));
  const { ws: WebSocket } = require('playwright-core/lib/utilsBundle');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kwadox2-tabs-'));
  const { browser, endpoint } = await launch(chromium, profile, url);
  try {
    const socket = new WebSocket(endpoint, { perMessageDeflate: false });
    await new Promise((resolve, reject) => {
      socket.on('open', resolve);
      socket.on('error', reject);
    });
    const devtools = new Devtools(socket);
    await play(devtools, url);
    const closed = new Promise((resolve) => browser.once('exit', resolve));
    await devtools.send('Browser.close').catch(() => {});
    await Promise.race([closed, sleep(5000)]);
    socket.close();
  } finally {
    // The profile goes once Chromium has let go of it.
    const ended = browser.exitCode !== null ? Promise.resolve()
                                            : new Promise((resolve) => browser.on('exit', resolve));
    browser.kill();
    await Promise.race([ended, sleep(5000)]);
    try {
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 });
    } catch (error) {
      // A helper process of Chromium's still writing there: the folder is only left over.
      console.log(`note: ${profile} is left over: ${error.message}`);
    }
  }
}
