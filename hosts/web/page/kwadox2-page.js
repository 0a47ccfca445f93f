// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the game: loads the program with visible progress and hands it to the
// machine's worker (kwadox2-machine.js), which runs it off this thread; starts it on the first
// key press, click or tap (with sound, which browsers allow only after one), hands keys, the
// mouse and the touch controls to it, gives it the canvas to draw into, stands it still while
// the page is hidden, lets one tab at a time play, hides itself behind the boss page and shows
// the exit report. window.kwadox tells how the page is doing.
import { OneTab } from './kwadox2-one-tab.js';
import { Sound } from './kwadox2-sound.js';
import { TouchControls, isTouchDevice } from './kwadox2-touch.js';

const element = (id) => document.getElementById(id);
const screen = element('screen');
const canvas = element('canvas');
const status = element('status');
const loadingPanel = element('loading');
const loadingText = element('loading-text');
const progress = element('progress');
const startPanel = element('start');
const elsewhere = element('elsewhere');
const elsewhereText = element('elsewhere-text');
const takeOverButton = element('take-over');
const soundNotice = element('sound-notice');
const muteButton = element('mute');
const volumeInput = element('volume');
const keysPanel = element('keys');
const keysButton = element('keys-button');
const reportText = element('report-text');
const againButton = element('again');
const icon = element('icon');

const programFiles = ['kwadox2.js', 'kwadox2.wasm'];
// A tab the game moved away from asks, once reloaded, for it back at its first key press.
const takeOverKey = 'kwadox2.take-over';
// What the tab shows while the boss page is up: the file the text page views.
const bossTitle = 'virlist.txt';
const pageTitle = document.title;
const pageIcon = icon.href;
// Keys the game reads with Ctrl or Alt held; every other Ctrl, Alt or Meta shortcut is the
// browser's.
const modifierCodes = new Set(['ControlLeft', 'ControlRight', 'AltLeft', 'AltRight',
                               'ShiftLeft', 'ShiftRight', 'MetaLeft', 'MetaRight']);
const restartCodes = new Set(['Delete', 'NumpadDecimal']);
// Device keyboards give some keys without their code.
const codesForKeys = { Enter: 'Enter', Backspace: 'Backspace', Escape: 'Escape', Tab: 'Tab' };

const page = {
  // loading, failed (to load), ready, elsewhere (another tab has the game), starting, running,
  // moved (to another tab), ended
  state: 'loading',
  readyMs: null,  // when the program was loaded, from the start of the page
  startMs: null,  // when the player started it
  firstFrameMs: null,  // when its first frame was drawn
  frames: 0,
  // Whether the machine's worker draws into the canvas itself ('offscreen') or sends its
  // frames here ('sent').
  drawing: null,
  loaded: 0,  // bytes of the program loaded
  total: 0,  // bytes of the program to load, 0 while unknown
  keyTaken: false,  // a key or tap during loading starts the game once loaded
  paused: false,  // hidden or frozen: the machine stands still
  boss: false,
  exitStatus: null,
  audio: null,
  storage: null,
};
window.kwadox = page;

let sawGraphics = false;
let frozen = false;

// The machine's worker; it hears each message the page sends it in order.
const machine = new Worker('kwadox2-machine.js');
const tell = (type, fields = {}, transfer = []) => machine.postMessage({ type, ...fields },
                                                                       transfer);

function setStatus(text) {
  status.textContent = text;
}

function showPanel(panel) {
  for (const each of [loadingPanel, startPanel, elsewhere]) each.hidden = each !== panel;
}

// --- Display ---------------------------------------------------------------------------

function placeCanvas(x, y, width, height) {
  canvas.style.left = x + 'px';
  canvas.style.top = y + 'px';
  canvas.style.width = width + 'px';
  canvas.style.height = height + 'px';
}

// Without OffscreenCanvas the worker sends each frame, drawn here.
let frameContext = null;
const source = document.createElement('canvas');

function present({ rgba, width, height, crispWidth, crispHeight }) {
  if (frameContext === null) frameContext = canvas.getContext('2d', { alpha: false });
  if (source.width !== width || source.height !== height) {
    source.width = width;
    source.height = height;
  }
  source.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width,
                                                     height), 0, 0);
  if (canvas.width !== crispWidth || canvas.height !== crispHeight) {
    canvas.width = crispWidth;
    canvas.height = crispHeight;
  }
  frameContext.imageSmoothingEnabled = false;
  frameContext.drawImage(source, 0, 0, crispWidth, crispHeight);
}

function layOut() {
  if (page.state === 'loading' || page.state === 'failed') return;
  const box = screen.getBoundingClientRect();
  tell('size', { width: Math.floor(box.width), height: Math.floor(box.height),
                 pixelRatio: window.devicePixelRatio || 1 });
}

// The boss page is the text page the game shows on Tab during a game; the page around it
// then tells nothing of the game.
function textMode(text) {
  if (!text) sawGraphics = true;
  setBoss(text && sawGraphics && page.state === 'running');
}

function setBoss(boss) {
  if (page.boss === boss) return;
  page.boss = boss;
  document.body.classList.toggle('boss', boss);
  document.title = boss ? bossTitle : pageTitle;
  icon.href = boss ? 'data:,' : pageIcon;
}

// --- Sound -----------------------------------------------------------------------------

const soundNotices = {
  unsupported: 'This browser has no Web Audio: the game plays without sound.',
  refused: 'The browser has not let the page play sound: the game plays without it.',
  failed: 'The page\'s sound could not start: the game plays without it.',
};

function soundChanged() {
  const notice = soundNotices[sound.state];
  soundNotice.hidden = !notice;
  if (notice) element('sound-notice-text').textContent = notice;
  page.audio.state = sound.state;
}

// The worker sends its sound straight to the worklet.
const sound = new Sound((port) => tell('sound', { port }, [port]), soundChanged);
// What reached the worklet (from the worker), and the sound's and its context's state.
page.audio = { blocks: 0, frames: 0, played: 0, peak: 0, state: sound.state };
Object.defineProperty(page.audio, 'context', { get: () => sound.contextState, enumerable: true });
volumeInput.value = String(sound.volume);
muteButton.setAttribute('aria-pressed', String(sound.muted));

// --- Starting, moving to another tab, ending -------------------------------------------

const oneTab = new OneTab(handOver);

function requestStart() {
  if (sound.state === 'off') sound.start();
  if (page.state === 'loading') {
    page.keyTaken = true;
    element('key-taken').hidden = false;
    setStatus('Your key was taken: the game starts as soon as it has loaded.');
    return;
  }
  if (page.state !== 'ready') return;
  if (sessionStorage.getItem(takeOverKey)) {
    sessionStorage.removeItem(takeOverKey);
    takeOver();
    return;
  }
  page.state = 'starting';
  oneTab.hold().then((held) => {
    if (held) {
      begin();
    } else {
      page.state = 'elsewhere';
      elsewhereText.textContent = 'KWADOX2 is open in another tab of this browser. Playing ' +
                                  'here stops it there; its tables are kept.';
      takeOverButton.textContent = 'Play here';
      showPanel(elsewhere);
      setStatus('The game is open in another tab.');
      takeOverButton.focus();
    }
  });
}

function takeOver() {
  page.state = 'starting';
  elsewhereText.textContent = 'Taking the game over from the other tab\u2026';
  takeOverButton.hidden = true;
  showPanel(elsewhere);
  oneTab.takeOver().then(begin);
}

// This tab holds the game: the stored files are loaded and the program starts.
function begin() {
  page.state = 'starting';
  tell('start');
}

// The worker has loaded the stored files and started the program.
function started({ at, storageError }) {
  if (page.state !== 'starting') return;
  showPanel(null);
  page.state = 'running';
  page.startMs = at - performance.timeOrigin;
  setStatus(storageError ? 'Playing. This browser does not keep the tables: ' + storageError
                         : 'Playing.');
  sound.pause(page.paused);
}

// Ends saving for good in the worker; `done` runs once what was written is stored.
const whenSavingStopped = new Map();
let savingStops = 0;

function stopSaving(done) {
  savingStops++;
  whenSavingStopped.set(savingStops, done);
  tell('stop-saving', { id: savingStops });
}

function savingStopped({ id }) {
  const done = whenSavingStopped.get(id);
  whenSavingStopped.delete(id);
  if (done) done();
}

// Another tab takes the game: it stands still here, and what it wrote is stored first. A game
// still starting (its files loading in the worker) never starts here.
function handOver(done) {
  if (page.state === 'running' || page.state === 'starting') {
    tell('release-all');
    tell('paused', { paused: true });
    sound.stop();
    setBoss(false);
    page.state = 'moved';
    elsewhereText.textContent = 'The game has moved to another tab. Playing here again ' +
                                'reloads the page; the tables are kept.';
    takeOverButton.textContent = 'Play here';
    takeOverButton.hidden = false;
    showPanel(elsewhere);
    setStatus('The game has moved to another tab.');
  }
  stopSaving(done);
}

// The program's standard output: UTF-8 (the host sets its locale so) with DOS line ends.
function decodeOutput(bytes) {
  return new TextDecoder('utf-8').decode(bytes).replace(/\r/g, '');
}

function programEnded({ status: exitStatus, output }) {
  page.state = 'ended';
  page.exitStatus = exitStatus;
  sound.stop();
  setBoss(false);
  stopSaving(() => oneTab.release());
  const text = decodeOutput(output).replace(/\s+$/, '');
  reportText.textContent = text || 'The program printed nothing.';
  document.body.classList.add('ended');
  element('report').hidden = false;
  setStatus('The game has ended.');
  againButton.focus();
}

// --- Hidden and frozen pages -----------------------------------------------------------

// While the page is hidden or frozen the machine's clock stands still, its keys are up and
// its sound is paused; it goes on exactly where it was when the page shows again.
function visibilityChanged() {
  const paused = document.visibilityState === 'hidden' || frozen;
  if (paused === page.paused) return;
  page.paused = paused;
  // A game that moved to another tab stands still for good.
  if (page.state === 'moved') return;
  // The worker keeps it for a program that has yet to start.
  tell('paused', { paused });
  if (page.state !== 'running') return;
  if (paused) touch.releaseAll();
  sound.pause(paused);
}

document.addEventListener('visibilitychange', visibilityChanged);
document.addEventListener('freeze', () => {
  frozen = true;
  visibilityChanged();
});
document.addEventListener('resume', () => {
  frozen = false;
  visibilityChanged();
});

// --- Input -----------------------------------------------------------------------------

// Hands a key (its KeyboardEvent.code) to the running program; `repeat` for the browser's own
// repeats of a held key, `codePoint` the character it typed (0 for none).
function sendKey(code, pressed, repeat, codePoint) {
  if (page.state !== 'running') return;
  tell('key', { code, pressed, repeat, codePoint });
}

function pressKey(code, pressed, codePoint) {
  sendKey(code, pressed, false, codePoint);
}

const touch = new TouchControls(pressKey);
if (isTouchDevice()) touch.show();

function isWindowKey(event) {
  return event.code === 'F11' ||
         ((event.code === 'Enter' || event.code === 'NumpadEnter') && event.altKey);
}

// Keys the browser keeps: reload and developer tools, and every shortcut with Ctrl, Alt or
// Meta but the game's own (Ctrl and Alt themselves, Ctrl+Alt+Del). AltGr types characters.
function isBrowserKey(event) {
  if (event.code === 'F5' || event.code === 'F12' || event.metaKey) return true;
  if (!event.ctrlKey && !event.altKey) return false;
  if (event.getModifierState('AltGraph') || modifierCodes.has(event.code)) return false;
  return !(event.ctrlKey && event.altKey && restartCodes.has(event.code));
}

// The character a key press typed, as a Unicode code point (0 for none).
function typedCodePoint(event) {
  if ((event.ctrlKey && !event.altKey) || event.metaKey) return 0;
  const characters = Array.from(event.key);
  return characters.length === 1 ? characters[0].codePointAt(0) : 0;
}

function keyCode(event) {
  return event.code && event.code !== 'Unidentified' ? event.code : codesForKeys[event.key];
}

function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (screen.requestFullscreen) {
    screen.requestFullscreen().catch(() => {});
  }
}

// Keys that belong to the page's own panels rather than the game: the open list of keys,
// and the buttons of the panels shown instead of the game.
function isPageKey() {
  return keysPanel.classList.contains('open') || page.state === 'elsewhere' ||
         page.state === 'moved' || page.state === 'ended' || page.state === 'starting';
}

window.addEventListener('keydown', (event) => {
  if (isWindowKey(event)) {
    event.preventDefault();
    if (!event.repeat) toggleFullScreen();
    return;
  }
  if (isBrowserKey(event) || isPageKey()) {
    if (event.code === 'Escape') closeKeys();
    return;
  }
  // A device keyboard's composition goes to the touch controls' text field.
  const code = keyCode(event);
  if (event.isComposing || !code) return;
  event.preventDefault();
  if (page.state === 'running') {
    sendKey(code, true, event.repeat, typedCodePoint(event));
  } else if (!event.repeat) {
    requestStart();
  }
});

window.addEventListener('keyup', (event) => {
  if (page.state !== 'running' || isWindowKey(event) || isBrowserKey(event)) return;
  const code = keyCode(event);
  if (!code) return;
  event.preventDefault();
  pressKey(code, false, 0);
});

function screenPoint(event) {
  const box = screen.getBoundingClientRect();
  return [Math.floor(event.clientX - box.left), Math.floor(event.clientY - box.top)];
}

function pointerButton(event) {
  return event.button === 0 ? 0 : event.button === 2 ? 1 : -1;
}

// The mouse, a pen or a finger on the screen is the machine's mouse; a tap on the boss page
// is the Esc that ends it, as touch screens have no keyboard.
screen.addEventListener('pointerdown', (event) => {
  if (page.state === 'loading') {
    requestStart();
    return;
  }
  if (page.state !== 'running' || event.target !== canvas && event.target !== screen) return;
  event.preventDefault();
  if (page.boss && event.pointerType === 'touch') {
    touch.tap('Escape', 0);
    return;
  }
  screen.setPointerCapture(event.pointerId);
  const [x, y] = screenPoint(event);
  tell('pointer-motion', { x, y });
  tell('pointer-button', { button: pointerButton(event), pressed: true, x, y });
});
screen.addEventListener('pointermove', (event) => {
  if (page.state !== 'running') return;
  const [x, y] = screenPoint(event);
  tell('pointer-motion', { x, y });
});
screen.addEventListener('pointerup', (event) => {
  if (page.state !== 'running') return;
  const [x, y] = screenPoint(event);
  tell('pointer-button', { button: pointerButton(event), pressed: false, x, y });
});
screen.addEventListener('contextmenu', (event) => event.preventDefault());
startPanel.addEventListener('click', requestStart);

function releaseAll() {
  if (page.state === 'running') tell('release-all');
  touch.releaseAll();
}
window.addEventListener('blur', releaseAll);
// The list of replays (kwadox2-replays.js) keeps the keys while it is open, their releases too:
// the keys held as it opens are let go in the game.
const replaysDialog = element('replays');
new MutationObserver(() => {
  if (replaysDialog.open) releaseAll();
}).observe(replaysDialog, { attributeFilter: ['open'] });

// --- The page's controls ---------------------------------------------------------------

function openKeys(open) {
  keysPanel.classList.toggle('open', open);
  keysButton.setAttribute('aria-expanded', String(open));
  if (open) {
    element('keys-close').focus();
  } else {
    keysButton.blur();
  }
}

function closeKeys() {
  if (keysPanel.classList.contains('open')) openKeys(false);
}

keysButton.addEventListener('click', () => openKeys(!keysPanel.classList.contains('open')));
element('keys-close').addEventListener('click', () => openKeys(false));
element('fullscreen').addEventListener('click', (event) => {
  event.currentTarget.blur();
  toggleFullScreen();
});
muteButton.addEventListener('click', () => {
  sound.setMuted(!sound.muted);
  muteButton.setAttribute('aria-pressed', String(sound.muted));
  muteButton.blur();
});
volumeInput.addEventListener('input', () => sound.setVolume(Number(volumeInput.value)));
volumeInput.addEventListener('change', () => volumeInput.blur());
element('sound-retry').addEventListener('click', (event) => {
  event.currentTarget.blur();
  sound.start();
});
takeOverButton.addEventListener('click', () => {
  if (page.state === 'moved') {
    sessionStorage.setItem(takeOverKey, '1');
    location.reload();
  } else if (page.state === 'elsewhere') {
    takeOver();
  }
});
againButton.addEventListener('click', () => location.reload());
new ResizeObserver(layOut).observe(screen);

// --- Loading ---------------------------------------------------------------------------

function showProgress() {
  if (page.state === 'failed') return;
  const kilobytes = (bytes) => Math.round(bytes / 1024);
  if (page.total > 0) {
    progress.max = page.total;
    progress.value = Math.min(page.loaded, page.total);
    loadingText.textContent = `Loading the game\u2026 ${Math.floor(
        (100 * progress.value) / page.total)}% (${kilobytes(page.loaded)} of ` +
        `${kilobytes(page.total)} KB)`;
  } else {
    loadingText.textContent = `Loading the game\u2026 ${kilobytes(page.loaded)} KB`;
  }
}

// Fetches a file of the program, counting its bytes into the progress shown.
async function fetchCounted(file, sizes) {
  const response = await fetch(file);
  if (!response.ok) throw new Error(`${file}: ${response.status} ${response.statusText}`);
  const length = Number(response.headers.get('Content-Length'));
  const compressed = response.headers.get('Content-Encoding');
  sizes.set(file, length > 0 && !compressed ? length : 0);
  page.total = [...sizes.values()].every((size) => size > 0) && sizes.size === programFiles.length
      ? [...sizes.values()].reduce((sum, size) => sum + size, 0) : 0;
  const reader = response.body.getReader();
  const chunks = [];
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
    page.loaded += value.length;
    showProgress();
  }
  return new Blob(chunks);
}

// The worker gets the canvas to draw into, where the browser can give it away.
function handCanvasOver() {
  if (typeof canvas.transferControlToOffscreen !== 'function') {
    page.drawing = 'sent';
    return null;
  }
  page.drawing = 'offscreen';
  return canvas.transferControlToOffscreen();
}

function loadProgram() {
  const sizes = new Map();
  const [script, wasm] = programFiles.map((file) => fetchCounted(file, sizes));
  script.then((blob) => {
    const offscreen = handCanvasOver();
    tell('load', { script: blob, canvas: offscreen }, offscreen ? [offscreen] : []);
  }).catch(loadFailed);
  wasm.then((blob) => blob.arrayBuffer())
    .then((bytes) => tell('wasm', { bytes }, [bytes]))
    .catch(loadFailed);
}

function pointerShown({ shown }) {
  canvas.style.cursor = shown ? 'none' : 'default';
}

function statsArrived({ stats }) {
  page.frames = stats.frames;
  if (stats.firstFrameAt !== null) page.firstFrameMs = stats.firstFrameAt - performance.timeOrigin;
  Object.assign(page.audio, stats.audio);
  if (stats.storage) page.storage = stats.storage;
}

const fromMachine = {
  loaded: programLoaded,
  failed: (message) => loadFailed(new Error(message.message)),
  aborted: (message) => stoppedWithError(message.what),
  place: ({ x, y, width, height }) => placeCanvas(x, y, width, height),
  frame: present,
  'pointer-shown': pointerShown,
  'text-mode': ({ text }) => textMode(text),
  stats: statsArrived,
  started,
  ended: programEnded,
  'saving-stopped': savingStopped,
};
machine.onmessage = (event) => fromMachine[event.data.type](event.data);
// An error in the worker: before the program has loaded it could not be loaded; after, the
// game has stopped. Either way the page's console tells it too.
machine.onerror = (event) => {
  const what = event.message || 'the game\'s worker failed';
  if (page.state === 'loading' || page.state === 'failed') {
    console.error(`The game's worker: ${what}`);
    loadFailed(new Error(what));
  } else {
    stoppedWithError(what);
  }
};

function stoppedWithError(what) {
  console.error(`The game's worker: ${what}`);
  setStatus('The game stopped with an error: ' + what);
}

function loadFailed(error) {
  page.state = 'failed';
  loadingText.textContent = 'The game could not be loaded: ' + error.message;
  progress.hidden = true;
  setStatus('The game could not be loaded. Reloading the page tries again.');
}

function programLoaded() {
  page.state = 'ready';
  page.readyMs = performance.now();
  page.storage = { loaded: false, saves: 0, saving: false, error: null };
  layOut();
  setStatus('Ready.');
  // Registered once the program is here, so that filling its cache does not slow loading.
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('kwadox2-service-worker.js').catch(() => {});
  }
  if (page.keyTaken) {
    requestStart();
  } else {
    showPanel(startPanel);
    startPanel.focus();
  }
}

showProgress();
loadProgram();
