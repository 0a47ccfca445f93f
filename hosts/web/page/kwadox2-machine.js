// SPDX-License-Identifier: GPL-2.0-or-later
// The machine in a worker of its own, so that the page's main thread keeps only the page: the
// program (kwadox2.js and kwadox2.wasm, which the page loads and hands over) runs here with
// its sleeps, draws its frames into the canvas the page gave up to this worker, and renders
// its sound straight to the page's AudioWorklet through the port the page hands over. The
// page sends keys, the pointer, its size and whether it is hidden; this worker tells it where
// to place the canvas, when the display switches between text and graphics, when the program
// has ended with what it printed, and now and then how far drawing, sound and saving are.
'use strict';

// Frames kept queued in the worklet: about 46 ms, rendered in blocks of a multiple of 128.
const QUEUE_FRAMES = 2048;
const BLOCK_QUANTUM = 128;
// How often at most the page hears how things are going.
const STATS_MS = 250;
const KEY_TEXT_LIMIT = 32;
// A browser without animation frames in workers draws at about the screen's pace.
const FRAME_MS = 16;

const machine = {
  running: false,  // the program has started and not ended
  paused: false,  // the page is hidden or frozen: the machine stands still
  // Saving has ended for good (the game moved to another tab, or ended): a program yet to
  // start never starts.
  savingStopped: false,
  canvas: null,  // the page's canvas, or null when the page draws the frames it is sent
  context: null,
  source: null,  // the picture at the machine's resolution, enlarged from here
  sourceContext: null,
  sourceImage: null,
  pointerShown: null,
  framePending: false,
  keyText: 0,
};

// What the page reads as window.kwadox: frames drawn, sound sent and played, files saved.
const stats = {
  frames: 0,
  firstFrameAt: null,  // when the first frame was drawn, on the shared time scale
  audio: { blocks: 0, frames: 0, played: 0, peak: 0 },
  storage: null,
};
let statsTimer = 0;

// The sound's way to the worklet: frames sent and reported played since the port came.
const sound = { port: null, sent: 0, played: 0 };

let wasmReceived = null;
const wasmBytes = new Promise((resolve) => {
  wasmReceived = resolve;
});

function post(message, transfer = []) {
  self.postMessage(message, transfer);
}

// Milliseconds on the time scale the page and this worker share.
function now() {
  return performance.timeOrigin + performance.now();
}

function sendStats() {
  statsTimer = 0;
  const storage = self.Module && Module.kwadoxStorage;
  if (storage) {
    stats.storage = { loaded: storage.loaded, saves: storage.saves, saving: storage.saving,
                      error: storage.error };
  }
  post({ type: 'stats', stats });
}

function statsChanged() {
  if (!statsTimer) statsTimer = setTimeout(sendStats, STATS_MS);
}

// --- Display ---------------------------------------------------------------------------

function present(rgba, width, height, crispWidth, crispHeight, pointerShown) {
  if (machine.canvas) {
    if (!machine.source || machine.source.width !== width || machine.source.height !== height) {
      machine.source = new OffscreenCanvas(width, height);
      machine.sourceContext = machine.source.getContext('2d');
      machine.sourceImage = machine.sourceContext.createImageData(width, height);
    }
    machine.sourceImage.data.set(rgba);
    machine.sourceContext.putImageData(machine.sourceImage, 0, 0);
    const canvas = machine.canvas;
    if (canvas.width !== crispWidth || canvas.height !== crispHeight) {
      canvas.width = crispWidth;
      canvas.height = crispHeight;
    }
    machine.context.imageSmoothingEnabled = false;
    machine.context.drawImage(machine.source, 0, 0, crispWidth, crispHeight);
  } else {
    const copy = rgba.slice();
    post({ type: 'frame', rgba: copy, width, height, crispWidth, crispHeight },
         [copy.buffer]);
  }
  if (pointerShown !== machine.pointerShown) {
    machine.pointerShown = pointerShown;
    post({ type: 'pointer-shown', shown: pointerShown });
  }
  stats.frames++;
  if (stats.firstFrameAt === null) stats.firstFrameAt = now();
  statsChanged();
}

const nextFrame = typeof self.requestAnimationFrame === 'function'
  ? (callback) => self.requestAnimationFrame(callback)
  : (callback) => setTimeout(callback, FRAME_MS);

// Frames are drawn while the picture changes; the program asks for one when it changes again.
function drawFrames() {
  machine.framePending = false;
  if (machine.running && Module._WebDrawFrame()) requestFrame();
}

function requestFrame() {
  if (machine.framePending || !machine.running) return;
  machine.framePending = true;
  nextFrame(drawFrames);
}

// --- Sound -----------------------------------------------------------------------------

// Keeps the worklet's queue filled while the program plays.
function fillSound() {
  const queued = sound.sent - sound.played;
  if (!sound.port || !machine.running || machine.paused || queued >= QUEUE_FRAMES) return;
  const frames = Math.ceil((QUEUE_FRAMES - queued) / BLOCK_QUANTUM) * BLOCK_QUANTUM;
  const at = Module._WebRenderAudio(frames) >> 2;
  const heap = Module.HEAPF32;
  const left = heap.slice(at, at + frames);
  const right = heap.slice(at + frames, at + 2 * frames);
  sound.sent += frames;
  const audio = stats.audio;
  audio.blocks++;
  audio.frames += frames;
  for (let i = 0; i < frames; i++) {
    const level = Math.max(Math.abs(left[i]), Math.abs(right[i]));
    if (level > audio.peak) audio.peak = level;
  }
  sound.port.postMessage({ left, right }, [left.buffer, right.buffer]);
  statsChanged();
}

function soundPort(port) {
  if (sound.port) sound.port.close();
  sound.port = port;
  sound.sent = 0;
  sound.played = 0;
  if (!port) return;
  port.onmessage = (event) => {
    stats.audio.played += event.data.played - sound.played;
    sound.played = event.data.played;
    fillSound();
  };
  fillSound();
}

// --- The program -----------------------------------------------------------------------

function load(script, canvas) {
  if (canvas) {
    machine.canvas = canvas;
    machine.context = canvas.getContext('2d', { alpha: false });
  }
  self.Module = {
    noInitialRun: true,
    printErr: (text) => console.warn(text),
    locateFile: (path) => new URL(path, self.location.href).href,
    instantiateWasm: (imports, receive) => {
      wasmBytes.then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((result) => receive(result.instance, result.module))
        .catch((error) => post({ type: 'failed', message: String(error.message || error) }));
      return {};
    },
    kwadoxPlaceCanvas: (x, y, width, height) => post({ type: 'place', x, y, width, height }),
    kwadoxPresent: present,
    kwadoxDisplayChanged: requestFrame,
    kwadoxTextMode: (text) => post({ type: 'text-mode', text }),
    kwadoxProgramEnded: ended,
    kwadoxStorageChanged: statsChanged,
    onRuntimeInitialized: () => post({ type: 'loaded' }),
    onAbort: (what) => post({ type: 'aborted', what: String(what) }),
  };
  const url = URL.createObjectURL(script);
  try {
    importScripts(url);
  } catch (error) {
    post({ type: 'failed', message: String(error.message || error) });
  } finally {
    URL.revokeObjectURL(url);
  }
}

// This tab holds the game: the stored files are loaded and the program starts.
function start() {
  Module.kwadoxStorage.load(() => {
    // Another tab took the game while the files were loading.
    if (machine.savingStopped) return;
    machine.running = true;
    post({ type: 'started', at: now(), storageError: Module.kwadoxStorage.error });
    requestFrame();
    // A page hidden meanwhile starts its program standing still.
    if (machine.paused) Module._WebSetPaused(true);
    Module.callMain([]);
    // The program runs until its first wait: its sound can be rendered now.
    fillSound();
  });
}

function ended(status) {
  Module._WebDrawFrame();
  machine.running = false;
  Module._WebReleaseAll();
  sendStats();
  post({ type: 'ended', status, output: new Uint8Array(Module.kwadoxStdout) });
}

function setPaused(paused) {
  machine.paused = paused;
  if (!machine.running) return;
  if (paused) Module._WebReleaseAll();
  Module._WebSetPaused(paused);
  if (!paused) fillSound();
}

// Saving ends for good (another tab takes the game, or it has ended); the page hears once
// what was written is stored.
function stopSaving(id) {
  machine.savingStopped = true;
  const storage = self.Module && Module.kwadoxStorage;
  if (!storage) {
    post({ type: 'saving-stopped', id });
    return;
  }
  storage.stop(() => {
    sendStats();
    post({ type: 'saving-stopped', id });
  });
}

function sendKey(code, pressed, repeat, codePoint) {
  if (!machine.running) return;
  if (machine.keyText === 0) machine.keyText = Module._malloc(KEY_TEXT_LIMIT);
  Module.stringToUTF8(code, machine.keyText, KEY_TEXT_LIMIT);
  Module._WebKey(machine.keyText, pressed, repeat, pressed ? codePoint : 0);
}

const handlers = {
  load: (message) => load(message.script, message.canvas),
  wasm: (message) => wasmReceived(message.bytes),
  size: (message) => {
    Module._WebSetOutputSize(message.width, message.height, message.pixelRatio);
    requestFrame();
  },
  start,
  paused: (message) => setPaused(message.paused),
  sound: (message) => soundPort(message.port),
  'stop-saving': (message) => stopSaving(message.id),
  key: (message) => sendKey(message.code, message.pressed, message.repeat, message.codePoint),
  'release-all': () => {
    if (machine.running) Module._WebReleaseAll();
  },
  'pointer-motion': (message) => {
    if (machine.running) Module._WebPointerMotion(message.x, message.y);
  },
  'pointer-button': (message) => {
    if (machine.running) {
      Module._WebPointerButton(message.button, message.pressed, message.x, message.y);
    }
  },
};

self.onmessage = (event) => handlers[event.data.type](event.data);
