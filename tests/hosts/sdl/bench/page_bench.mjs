// SPDX-License-Identifier: GPL-2.0-or-later
// The page's main thread while the program waits in its menu with the music playing: the
// share of one core that its tasks took over 10 s, as Chromium's own metrics count it. Also
// the whole renderer process (main thread, the machine's worker, the audio thread,
// compositing), as the browser's process information counts it.
//
// node page_bench.mjs --page DIR --modules DIR --chromium PATH
// (the page and the modules as the page test builds and installs them)
import { createRequire } from 'node:module';
import path from 'node:path';

import { openMenu, serve } from '../../web/page_driver.mjs';

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) {
  options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
}
for (const name of ['page', 'modules', 'chromium']) {
  if (!options[name]) {
    console.error('usage: node page_bench.mjs --page DIR --modules DIR --chromium PATH');
    process.exit(2);
  }
}
const require = createRequire(path.join(options.modules, 'package.json'));
const { chromium } = require('playwright-core');

const MEASURED_SECONDS = 10;

async function taskSeconds(session) {
  const { metrics } = await session.send('Performance.getMetrics');
  return metrics.find((metric) => metric.name === 'TaskDuration').value;
}

// Seconds of processor time the browser's renderer processes have used.
async function rendererSeconds(session) {
  const { processInfo } = await session.send('SystemInfo.getProcessInfo');
  return processInfo.filter((process) => process.type === 'renderer')
    .reduce((sum, process) => sum + process.cpuTime, 0);
}

async function main() {
  const server = await serve(options.page);
  const browser = await chromium.launch({
    executablePath: options.chromium,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
  try {
    const page = await (await browser.newContext({ viewport: { width: 800, height: 640 } }))
      .newPage();
    if (!await openMenu(page, server.url)) throw new Error('the menu did not appear');
    await page.waitForTimeout(3000);
    const session = await page.context().newCDPSession(page);
    const browserSession = await browser.newBrowserCDPSession();
    await session.send('Performance.enable');
    const before = await taskSeconds(session);
    const rendererBefore = await rendererSeconds(browserSession);
    await page.waitForTimeout(MEASURED_SECONDS * 1000);
    const busy = (await taskSeconds(session)) - before;
    const renderer = (await rendererSeconds(browserSession)) - rendererBefore;
    const sound = await page.evaluate(() => window.kwadox.audio.state);
    console.log(`page main thread in the menu: ${(100 * busy / MEASURED_SECONDS).toFixed(2)} % ` +
                `of one core (sound ${sound}); whole renderer process ` +
                `${(100 * renderer / MEASURED_SECONDS).toFixed(2)} %`);
  } finally {
    await browser.close();
    server.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
