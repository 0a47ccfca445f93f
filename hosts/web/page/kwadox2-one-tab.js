// SPDX-License-Identifier: GPL-2.0-or-later
// One tab at a time plays: the tables are one file, and a tab that loaded it before another
// tab saved would write its old copy over that tab's results. The tab that plays holds a Web
// Lock from loading the files until its last save is stored. Another tab that wants to play
// says that the game is open elsewhere and offers to take it over: it then asks the holder
// over a BroadcastChannel to hand over, and the holder stops its game, stores what it wrote
// and lets go. A holder that does not answer (a frozen tab) has the lock taken from it.
const LOCK_NAME = 'kwadox2-game';
const CHANNEL_NAME = 'kwadox2-game';
const STEAL_AFTER_MS = 3000;

// `handOver(done)` stops this tab's game for another tab and calls `done` once its files are
// stored; it is also called (with nothing left to wait for) when the lock was taken away.
export class OneTab {
  constructor(handOver) {
    this.handOver = handOver;
    this.locks = navigator.locks || null;
    this.channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(CHANNEL_NAME)
                                                           : null;
    this.letGo = null;  // while this tab holds the lock: ends its hold
    if (this.channel) {
      this.channel.onmessage = (event) => {
        if (event.data === 'take-over' && this.letGo) this.handOver(() => this.release());
      };
    }
  }

  // Takes the lock when no other tab holds it: true when this tab holds it now (or the
  // browser has no locks), false when the game is open elsewhere.
  hold() {
    if (!this.locks) return Promise.resolve(true);
    return new Promise((resolve) => {
      this.request({ ifAvailable: true }, resolve);
    });
  }

  // Asks the tab that holds the lock to hand it over and waits until this tab holds it.
  takeOver() {
    if (!this.locks) return Promise.resolve();
    return new Promise((resolve) => {
      const waiting = new AbortController();
      const stealTimer = setTimeout(() => {
        waiting.abort();
        this.request({ steal: true }, resolve);
      }, STEAL_AFTER_MS);
      this.request({ signal: waiting.signal }, () => {
        clearTimeout(stealTimer);
        resolve();
      });
      if (this.channel) this.channel.postMessage('take-over');
    });
  }

  // This tab is done with the game: another tab may take it.
  release() {
    const letGo = this.letGo;
    this.letGo = null;
    if (letGo) letGo();
  }

  // Requests the lock with `options`; `granted(true)` once held, `granted(false)` when
  // `ifAvailable` found it taken.
  request(options, granted) {
    this.locks.request(LOCK_NAME, options, (lock) => {
      if (!lock) {
        granted(false);
        return null;
      }
      granted(true);
      return new Promise((letGo) => {
        this.letGo = letGo;
      });
    }).catch((error) => {
      // An abandoned wait ends quietly; a hold that another tab took ends the game here.
      if (error.name === 'AbortError' && this.letGo) {
        this.letGo = null;
        this.handOver(() => {});
      }
    });
  }
}
