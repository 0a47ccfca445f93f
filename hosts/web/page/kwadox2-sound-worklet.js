// SPDX-License-Identifier: GPL-2.0-or-later
// The game's sound on the audio thread: plays the blocks of stereo frames the machine's worker
// renders and sends it over the port the page hands over (the page's main thread is not on
// the way), and tells the worker how many frames it has played so that it can keep a short
// queue filled. Silence when the queue runs dry.
'use strict';

// Every this many frames played the worker hears how far playing has come.
const REPORT_FRAMES = 512;

class KwadoxSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];  // [left, right] Float32Array pairs, oldest first
    this.offset = 0;  // frames of the oldest block already played
    this.played = 0;  // frames played from blocks since the port came
    this.reported = 0;
    this.starved = false;
    this.feed = null;  // the port the worker sends its blocks through
    this.port.onmessage = (event) => this.connect(event.data.feed);
  }

  // A new way from the worker: what the old one queued is dropped.
  connect(feed) {
    if (this.feed) this.feed.close();
    this.feed = feed;
    this.blocks = [];
    this.offset = 0;
    this.played = 0;
    this.reported = 0;
    feed.onmessage = (event) => this.blocks.push([event.data.left, event.data.right]);
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    let at = 0;
    while (at < left.length && this.blocks.length > 0) {
      const [blockLeft, blockRight] = this.blocks[0];
      const count = Math.min(left.length - at, blockLeft.length - this.offset);
      left.set(blockLeft.subarray(this.offset, this.offset + count), at);
      right.set(blockRight.subarray(this.offset, this.offset + count), at);
      at += count;
      this.offset += count;
      this.played += count;
      if (this.offset === blockLeft.length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    left.fill(0, at);
    right.fill(0, at);
    // Running dry is told once, not on every block of silence after it.
    const starved = at < left.length;
    if (this.feed && (this.played - this.reported >= REPORT_FRAMES ||
                      (starved && !this.starved))) {
      this.reported = this.played;
      this.feed.postMessage({ played: this.played });
    }
    this.starved = starved;
    return true;
  }
}

registerProcessor('kwadox-sound', KwadoxSound);
