// The page's sound: an AudioWorklet (kwadox2-sound-worklet.js) plays, on the audio thread,
// the frames the program's mixer renders here on the page's thread, kept a short queue ahead.
// A gain after it gives the page's volume and mute, which are kept in the browser. When the
// browser has no Web Audio, or does not let the page play, the page says so and offers to try
// again; the game then plays silently.

const SAMPLE_RATE = 44100;
// Frames kept queued in the worklet: about 46 ms, rendered in blocks of a multiple of 128.
const QUEUE_FRAMES = 2048;
const BLOCK_QUANTUM = 128;
// How long a context may stay suspended after the player's gesture before sound counts as
// refused.
const REFUSED_AFTER_MS = 1500;
const VOLUME_KEY = 'kwadox2.volume';
const MUTED_KEY = 'kwadox2.muted';
const DEFAULT_VOLUME = 80;

function readSetting(key) {
  try {
    return window.localStorage.getItem(key);
  } catch (error) {
    return null;
  }
}

function writeSetting(key, value) {
  try {
    window.localStorage.setItem(key, value);
  } catch (error) {
    // A browser that keeps nothing still plays at the volume chosen now.
  }
}

function storedVolume() {
  const value = Number.parseInt(readSetting(VOLUME_KEY), 10);
  return Number.isFinite(value) && value >= 0 && value <= 100 ? value : DEFAULT_VOLUME;
}

// What the player hears of a volume from 0 to 100: a square law, as loudness goes.
function gainFor(volume, muted) {
  return muted ? 0 : (volume / 100) ** 2;
}

// `render(frames)` gives the program's next `frames` frames as { left, right } Float32Arrays
// of their own, or null while the program is not playing; `changed()` is called whenever
// `state` changes.
export class Sound {
  constructor(render, changed) {
    this.render = render;
    this.changed = changed;
    this.state = 'off';  // off, starting, on, unsupported, refused, failed
    // What reached the worklet, and the state of the context (none, suspended, running).
    this.stats = { blocks: 0, frames: 0, peak: 0, context: 'none' };
    this.volume = storedVolume();
    this.muted = readSetting(MUTED_KEY) === 'true';
    this.context = null;
    this.gain = null;
    this.node = null;
    this.sent = 0;
    this.played = 0;
    this.paused = false;
    this.refusedTimer = 0;
  }

  setState(state) {
    if (this.state === state) return;
    this.state = state;
    this.changed();
  }

  // Called in the handler of the player's key press, click or tap: browsers start a context
  // only then.
  start() {
    const ContextClass = window.AudioContext || window.webkitAudioContext;
    if (!ContextClass || typeof window.AudioWorkletNode !== 'function') {
      this.setState('unsupported');
      return;
    }
    this.close();
    let context;
    try {
      context = new ContextClass({ sampleRate: SAMPLE_RATE, latencyHint: 'interactive' });
    } catch (error) {
      this.setState('failed');
      return;
    }
    this.context = context;
    this.gain = context.createGain();
    this.gain.gain.value = gainFor(this.volume, this.muted);
    this.gain.connect(context.destination);
    context.onstatechange = () => {
      if (this.context === context) this.stats.context = context.state;
      this.contextChanged();
    };
    this.stats.context = context.state;
    context.resume().catch(() => {});
    this.setState('starting');
    context.audioWorklet.addModule('kwadox2-sound-worklet.js').then(() => {
      if (this.context !== context) return;
      this.node = new AudioWorkletNode(context, 'kwadox-sound',
                                       { numberOfInputs: 0, outputChannelCount: [2] });
      this.node.port.onmessage = (event) => this.heard(event.data.played);
      this.node.connect(this.gain);
      this.sent = 0;
      this.played = 0;
      this.fill();
      this.contextChanged();
    }).catch(() => {
      if (this.context === context) this.setState('failed');
    });
    this.refusedTimer = setTimeout(() => {
      if (this.context === context && context.state !== 'running' && !this.paused) {
        this.setState('refused');
      }
    }, REFUSED_AFTER_MS);
  }

  close() {
    clearTimeout(this.refusedTimer);
    if (this.context) this.context.close().catch(() => {});
    this.context = null;
    this.node = null;
  }

  contextChanged() {
    if (!this.context || !this.node) return;
    if (this.context.state === 'running') {
      this.setState('on');
    } else if (this.state === 'on' && !this.paused) {
      this.setState('refused');
    }
  }

  // The worklet has played `played` frames: the queue is topped up.
  heard(played) {
    this.played = played;
    this.fill();
  }

  fill() {
    const queued = this.sent - this.played;
    if (!this.node || queued >= QUEUE_FRAMES) return;
    const frames = Math.ceil((QUEUE_FRAMES - queued) / BLOCK_QUANTUM) * BLOCK_QUANTUM;
    const block = this.render(frames);
    if (block === null) return;
    this.sent += frames;
    const stats = this.stats;
    stats.blocks++;
    stats.frames += frames;
    for (let i = 0; i < frames; i++) {
      const level = Math.max(Math.abs(block.left[i]), Math.abs(block.right[i]));
      if (level > stats.peak) stats.peak = level;
    }
    this.node.port.postMessage(block, [block.left.buffer, block.right.buffer]);
  }

  // The page was hidden (true) or shown again, or the program has started (false): the
  // context stops, or goes on with the queue filled.
  pause(paused) {
    this.paused = paused;
    if (!this.context) return;
    if (paused) {
      this.context.suspend().catch(() => {});
    } else {
      this.fill();
      this.context.resume().catch(() => {});
    }
  }

  // The program ended: nothing more to play.
  stop() {
    this.paused = true;
    if (this.context) this.context.suspend().catch(() => {});
  }

  setVolume(volume) {
    this.volume = volume;
    writeSetting(VOLUME_KEY, String(volume));
    this.applyGain();
  }

  setMuted(muted) {
    this.muted = muted;
    writeSetting(MUTED_KEY, String(muted));
    this.applyGain();
  }

  applyGain() {
    if (this.gain) this.gain.gain.value = gainFor(this.volume, this.muted);
  }
}
