// SPDX-License-Identifier: GPL-2.0-or-later
// The page's replays: the "Replays" button opens a dialog listing every game this browser
// keeps as a replay (when it was played, the kind of game, its score, lines and lemmings
// killed), each with a button that downloads its file under the name the program gave it,
// for kwadox2-sim --verify or kwadox2 --replay elsewhere.
//
// The program keeps its replays in the folder replays/ of its directory, which the page's
// storage (web_files.js) keeps in IndexedDB: one record a file, keyed by its path, with the
// file's bytes as `contents`. The list reads them from there each time it opens, wherever the
// program itself runs, and changes nothing.

const DATABASE = '/kwadox2';
const STORE = 'FILE_DATA';
const REPLAY_PATH = /^\/kwadox2\/replays\/([^/]+\.kx2r)$/;

// What a replay file says about its game, read from the file as the program writes it
// (hosts/replay/replay.h): the recording time after the heading, and the game's end
// record (mode and score row) last before the two CRC-32s.
const MAGIC = 'KX2R';
const FORMAT = 1;
const MARK_GAME_END = 2;
const SCORE_ROW_SIZE = 52;
const END_RECORD_SIZE = 1 + SCORE_ROW_SIZE;
const CHECK_VALUES_SIZE = 8;
const ROW_SCORE = 40;
const ROW_KILLED = 48;
const ROW_LINES = 50;
const GAME_NAMES = ['Kill', 'Alive', 'Task'];

const element = (id) => document.getElementById(id);
const dialog = element('replays');
const openButton = element('replays-button');
const list = element('replays-list');
const table = list.closest('table');
const note = element('replays-note');

// The stored replays as [{ name, bytes }], or null when the database is not there yet.
function readStoredReplays() {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open(DATABASE);
    // No database yet: none is made here (the program's storage makes its own).
    open.onupgradeneeded = () => open.transaction.abort();
    open.onerror = (event) => {
      event.preventDefault();
      if (open.error && open.error.name === 'AbortError') {
        resolve(null);
      } else {
        reject(open.error);
      }
    };
    open.onsuccess = () => {
      const database = open.result;
      if (!database.objectStoreNames.contains(STORE)) {
        database.close();
        resolve(null);
        return;
      }
      const found = [];
      const cursor = database.transaction(STORE).objectStore(STORE).openCursor();
      cursor.onerror = () => {
        database.close();
        reject(cursor.error);
      };
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) {
          database.close();
          resolve(found);
          return;
        }
        const match = REPLAY_PATH.exec(String(at.key));
        const contents = at.value && at.value.contents;
        if (match && contents) found.push({ name: match[1], bytes: new Uint8Array(contents) });
        at.continue();
      };
    };
  });
}

// { recorded (a Date, or null for a time no date holds), game, score, killed, lines } of a
// replay, or null for a file that is not one this page can read.
function describe(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const text = String.fromCharCode(...bytes.subarray(0, MAGIC.length));
  if (bytes.length < 6 || text !== MAGIC || view.getUint16(4, true) !== FORMAT) return null;
  let at = 6;
  for (let i = 0; i < 2 && at < bytes.length; ++i) at += 1 + bytes[at];  // program, host
  const row = bytes.length - CHECK_VALUES_SIZE - SCORE_ROW_SIZE;
  const mode = row - 1;
  if (at + 8 > mode - 2 || bytes[mode - 2] !== MARK_GAME_END ||
      bytes[mode - 1] !== END_RECORD_SIZE || bytes[mode] >= GAME_NAMES.length) {
    return null;
  }
  const recorded = new Date(Number(view.getBigUint64(at, true)) * 1000);
  return {
    recorded: Number.isNaN(recorded.getTime()) ? null : recorded,
    game: GAME_NAMES[bytes[mode]],
    score: view.getInt32(row + ROW_SCORE, true),
    killed: view.getUint16(row + ROW_KILLED, true),
    lines: view.getUint16(row + ROW_LINES, true),
  };
}

function download(replay) {
  const address = URL.createObjectURL(new Blob([replay.bytes],
                                               { type: 'application/octet-stream' }));
  const link = document.createElement('a');
  link.href = address;
  link.download = replay.name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(address), 60000);
}

function cell(row, content, header = false) {
  const item = document.createElement(header ? 'th' : 'td');
  if (header) item.scope = 'row';
  item.append(content);
  row.append(item);
  return item;
}

function replayRow(replay, about) {
  const row = document.createElement('tr');
  const when = document.createElement('time');
  if (about.recorded) {
    when.dateTime = about.recorded.toISOString();
    when.textContent = about.recorded.toLocaleString();
  } else {
    when.textContent = 'unknown';
  }
  cell(row, when, true);
  cell(row, about.game);
  for (const value of [about.score, about.lines, about.killed]) {
    cell(row, String(value)).className = 'number';
  }
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = 'Download';
  button.setAttribute('aria-label', `Download the replay of ${about.game} ` +
                      `${when.textContent}, score ${about.score} (${replay.name})`);
  button.addEventListener('click', () => download(replay));
  cell(row, button);
  return row;
}

// Newest first; an unknown time last.
function time(about) {
  return about.recorded ? about.recorded.getTime() : -Infinity;
}

async function fillList() {
  list.replaceChildren();
  table.hidden = true;
  note.textContent = 'Reading the replays\u2026';
  let replays;
  try {
    replays = await readStoredReplays();
  } catch (error) {
    note.textContent = `The replays could not be read: ${error && error.message || error}.`;
    return;
  }
  const shown = (replays || [])
      .map((replay) => ({ replay, about: describe(replay.bytes) }))
      .filter((entry) => entry.about !== null)
      .sort((a, b) => time(b.about) - time(a.about) ||
                      (a.replay.name < b.replay.name ? 1 : -1));
  for (const { replay, about } of shown) list.append(replayRow(replay, about));
  // A table without rows is not shown: the note says there is nothing to list.
  table.hidden = shown.length === 0;
  note.textContent = shown.length === 0 ? 'No game has been recorded in this browser yet.'
      : shown.length === 1 ? 'One game is kept as a replay.'
      : `${shown.length} games are kept as replays, the newest first.`;
}

openButton.addEventListener('click', () => {
  dialog.showModal();
  fillList();
});
element('replays-close').addEventListener('click', () => dialog.close());
// While the dialog is open the keys are its own (Tab, Enter, Esc), wherever the focus is:
// none reaches the game behind it, whose handlers listen later on the way of the event.
for (const type of ['keydown', 'keyup']) {
  window.addEventListener(type, (event) => {
    if (dialog.open) event.stopImmediatePropagation();
  }, true);
}
// Back to the game: its keys go to the game again, not to the button.
dialog.addEventListener('close', () => openButton.blur());
