// SPDX-License-Identifier: GPL-2.0-or-later
// The page's sound: an AudioWorklet (kwadox2-sound-worklet.js) plays, on the audio thread, the
// frames the program's mixer renders in the machine's worker, which sends them straight to the
// worklet through a port the page hands to both. A gain after it gives the page's volume and
// mute, which are kept in the browser. When the browser has no Web Audio, or does not let the
// page play, the page says so and offers to try again; the game then plays silently.

const SAMPLE_RATE = 44100;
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

// `connect(port)` hands the machine's worker its end of a new way to the worklet; `changed()`
// is called whenever `state` changes.
export class Sound {
  constructor(connect, changed) {
    this.connect = connect;
    this.changed = changed;
    this.state = 'off';  // off, starting, on, unsupported, refused, failed
    this.contextState = 'none';  // none, suspended, running, closed
    this.volume = storedVolume();
    this.muted = readSetting(MUTED_KEY) === 'true';
    this.context = null;
    this.gain = null;
    this.node = null;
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
      if (this.context === context) this.contextState = context.state;
      this.contextChanged();
    };
    this.contextState = context.state;
    context.resume().catch(() => {});
    this.setState('starting');
    context.audioWorklet.addModule('kwadox2-sound-worklet.js').then(() => {
      if (this.context !== context) return;
      this.node = new AudioWorkletNode(context, 'kwadox-sound',
                                       { numberOfInputs: 0, outputChannelCount: [2] });
      this.node.connect(this.gain);
      const way = new MessageChannel();
      this.node.port.postMessage({ feed: way.port1 }, [way.port1]);
      this.connect(way.port2);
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

  // The page was hidden (true) or shown again, or the program has started (false): the
  // context stops, or goes on (the worker fills the queue again).
  pause(paused) {
    this.paused = paused;
    if (!this.context) return;
    if (paused) {
      this.context.suspend().catch(() => {});
    } else {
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
