// SPDX-License-Identifier: GPL-2.0-or-later
// On-screen controls for touch screens: buttons that press the game's own keys for as long as
// they are held (the machine's keyboard repeats a held key itself), and a text field that
// brings up the device's keyboard and types what it gives into the game.

// The keys a character typed on a device keyboard comes from on a PC keyboard; letters with
// accents come from their base letter's key, with the character itself.
const PUNCTUATION_CODES = {
  ' ': 'Space', '-': 'Minus', '_': 'Minus', '=': 'Equal', '+': 'Equal', '[': 'BracketLeft',
  '{': 'BracketLeft', ']': 'BracketRight', '}': 'BracketRight', ';': 'Semicolon',
  ':': 'Semicolon', '\'': 'Quote', '"': 'Quote', ',': 'Comma', '<': 'Comma', '.': 'Period',
  '>': 'Period', '/': 'Slash', '?': 'Slash', '\\': 'Backslash', '|': 'Backslash',
  '!': 'Digit1', '@': 'Digit2', '#': 'Digit3', '$': 'Digit4', '%': 'Digit5', '^': 'Digit6',
  '&': 'Digit7', '*': 'Digit8', '(': 'Digit9', ')': 'Digit0',
};
// A press and its release from a button used with a keyboard or a screen reader.
const CLICK_HOLD_MS = 60;

export function codeForCharacter(character) {
  if (PUNCTUATION_CODES[character]) return PUNCTUATION_CODES[character];
  const base = character.normalize('NFD').charAt(0).toUpperCase();
  if (base >= 'A' && base <= 'Z') return 'Key' + base;
  if (base >= '0' && base <= '9') return 'Digit' + base;
  return null;
}

// Whether the device's main way of pointing is a finger.
export function isTouchDevice() {
  return window.matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0;
}

// `pressKey(code, pressed, codePoint)` hands a key to the game.
export class TouchControls {
  constructor(pressKey) {
    this.pressKey = pressKey;
    this.panel = document.getElementById('touch');
    this.input = document.getElementById('type-input');
    this.held = new Map();  // pointer id -> button
    for (const button of this.panel.querySelectorAll('button[data-key]')) this.wire(button);
    document.getElementById('type-button').addEventListener('click', () => {
      this.input.focus();
    });
    this.input.addEventListener('beforeinput', (event) => this.beforeInput(event));
    // A word the keyboard is still composing is typed when it is done.
    this.input.addEventListener('input', (event) => {
      if (!event.isComposing) this.typed();
    });
    this.input.addEventListener('compositionend', () => this.typed());
  }

  show() {
    this.panel.hidden = false;
    document.body.classList.add('touch');
  }

  wire(button) {
    const code = button.dataset.key;
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      button.setPointerCapture(event.pointerId);
      if (this.held.has(event.pointerId)) return;
      this.held.set(event.pointerId, button);
      button.classList.add('held');
      this.pressKey(code, true, 0);
    });
    const letGo = (event) => this.letGo(event.pointerId);
    button.addEventListener('pointerup', letGo);
    button.addEventListener('pointercancel', letGo);
    button.addEventListener('lostpointercapture', letGo);
    button.addEventListener('contextmenu', (event) => event.preventDefault());
    // Enter or Space on a focused button, or a screen reader's activation: a short press.
    button.addEventListener('click', (event) => {
      if (event.detail !== 0) return;
      this.pressKey(code, true, 0);
      setTimeout(() => this.pressKey(code, false, 0), CLICK_HOLD_MS);
    });
  }

  letGo(pointerId) {
    const button = this.held.get(pointerId);
    if (!button) return;
    this.held.delete(pointerId);
    button.classList.remove('held');
    this.pressKey(button.dataset.key, false, 0);
  }

  // The page lost the keyboard: the buttons are up (the game's keys are released apart).
  releaseAll() {
    for (const button of this.held.values()) button.classList.remove('held');
    this.held.clear();
  }

  tap(code, codePoint) {
    this.pressKey(code, true, codePoint);
    this.pressKey(code, false, 0);
  }

  // Deleting in the (always empty) field is Backspace; a line break is Enter.
  beforeInput(event) {
    if (event.inputType === 'deleteContentBackward') {
      event.preventDefault();
      this.tap('Backspace', 0);
    } else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      event.preventDefault();
      this.tap('Enter', 0);
    }
  }

  // Whatever the device keyboard put into the field is typed, and the field emptied.
  typed() {
    const text = this.input.value;
    this.input.value = '';
    for (const character of text) {
      const code = codeForCharacter(character);
      if (code) this.tap(code, character.codePointAt(0));
    }
  }
}
