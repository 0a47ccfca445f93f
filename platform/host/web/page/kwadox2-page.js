// The page around the game: starts it on the first key press or click (with sound, which
// browsers allow only after one), hands keys and the mouse to it, draws its frames, plays its
// sound through Web Audio and shows its exit report. window.kwadox tells how the page is doing.
'use strict';

(function () {
  const screen = document.getElementById('screen');
  const canvas = document.getElementById('canvas');
  const startPanel = document.getElementById('start');
  const status = document.getElementById('status');
  const fullScreenButton = document.getElementById('fullscreen');
  const report = document.getElementById('report');
  const reportText = document.getElementById('report-text');
  const context = canvas.getContext('2d', { alpha: false });
  // The picture at the machine's own resolution, enlarged from here into the canvas.
  const source = document.createElement('canvas');
  const sourceContext = source.getContext('2d');
  let sourceImage = null;

  const audioRate = 44100;
  const audioBufferFrames = 1024;
  const keyTextLimit = 32;

  const page = {
    state: 'loading',  // loading, ready, running, ended
    readyMs: null,  // when the program was loaded, from the start of the page
    startMs: null,  // when the player started it
    firstFrameMs: null,  // when its first frame was drawn
    frames: 0,
    exitStatus: null,
    audio: { state: 'off', callbacks: 0, frames: 0, peak: 0 },
    storage: null,
  };
  window.kwadox = page;

  let keyText = 0;  // a buffer in the program's memory for a key's name
  let audioContext = null;
  let startWanted = false;

  function setStatus(text) {
    status.textContent = text;
  }

  // --- Display ---------------------------------------------------------------------------

  function placeCanvas(x, y, width, height) {
    canvas.style.left = x + 'px';
    canvas.style.top = y + 'px';
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
  }

  function present(rgba, width, height, crispWidth, crispHeight, pointerShown) {
    if (source.width !== width || source.height !== height || sourceImage === null) {
      source.width = width;
      source.height = height;
      sourceImage = sourceContext.createImageData(width, height);
    }
    sourceImage.data.set(rgba);
    sourceContext.putImageData(sourceImage, 0, 0);
    if (canvas.width !== crispWidth || canvas.height !== crispHeight) {
      canvas.width = crispWidth;
      canvas.height = crispHeight;
    }
    context.imageSmoothingEnabled = false;
    context.drawImage(source, 0, 0, crispWidth, crispHeight);
    canvas.style.cursor = pointerShown ? 'none' : 'default';
    page.frames++;
    if (page.firstFrameMs === null) page.firstFrameMs = performance.now();
  }

  function layOut() {
    if (page.state === 'loading') return;
    const box = screen.getBoundingClientRect();
    Module._WebSetOutputSize(Math.floor(box.width), Math.floor(box.height),
                             window.devicePixelRatio || 1);
  }

  function drawFrames() {
    if (page.state !== 'running') return;
    Module._WebDrawFrame();
    requestAnimationFrame(drawFrames);
  }

  // --- Sound -----------------------------------------------------------------------------

  function fillAudio(event) {
    const out = event.outputBuffer;
    const left = out.getChannelData(0);
    const right = out.getChannelData(1);
    const frames = out.length;
    const stats = page.audio;
    stats.callbacks++;
    if (page.state !== 'running') {
      left.fill(0);
      right.fill(0);
      return;
    }
    const at = Module._WebRenderAudio(frames) >> 2;
    const heap = Module.HEAPF32;
    left.set(heap.subarray(at, at + frames));
    right.set(heap.subarray(at + frames, at + 2 * frames));
    stats.frames += frames;
    for (let i = 0; i < frames; i++) {
      const level = Math.max(Math.abs(left[i]), Math.abs(right[i]));
      if (level > stats.peak) stats.peak = level;
    }
  }

  // Called in the handler of the player's first key press or click.
  function startAudio() {
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) {
      page.audio.state = 'unsupported';
      return;
    }
    try {
      audioContext = new AudioContextClass({ sampleRate: audioRate, latencyHint: 'interactive' });
    } catch (error) {
      page.audio.state = 'unavailable';
      return;
    }
    const node = audioContext.createScriptProcessor(audioBufferFrames, 0, 2);
    node.onaudioprocess = fillAudio;
    node.connect(audioContext.destination);
    audioContext.resume();
    page.audio.state = 'on';
  }

  // --- Starting and ending ---------------------------------------------------------------

  function start() {
    if (page.state !== 'ready') {
      startWanted = page.state === 'loading';
      return;
    }
    startPanel.hidden = true;
    page.state = 'running';
    page.startMs = performance.now();
    setStatus('Playing. F11: full screen.');
    requestAnimationFrame(drawFrames);
    Module.callMain([]);
  }

  function requestStart() {
    if (audioContext === null) startAudio();
    start();
  }

  // The program's standard output: UTF-8 (the host sets its locale so) with DOS line ends.
  function decodeOutput(bytes) {
    return new TextDecoder('utf-8').decode(new Uint8Array(bytes)).replace(/\r/g, '');
  }

  function programEnded(exitStatus) {
    Module._WebDrawFrame();
    page.state = 'ended';
    page.exitStatus = exitStatus;
    Module._WebReleaseAll();
    if (audioContext) audioContext.suspend();
    const text = decodeOutput(Module.kwadoxStdout).replace(/\s+$/, '');
    reportText.textContent = text || 'The program printed nothing.';
    report.hidden = false;
    setStatus('The game has ended.');
  }

  // --- Input -----------------------------------------------------------------------------

  function isWindowKey(event) {
    return event.code === 'F11' ||
           ((event.code === 'Enter' || event.code === 'NumpadEnter') && event.altKey);
  }

  // Keys the browser keeps: reload, developer tools, the system key's shortcuts.
  function isBrowserKey(event) {
    return event.code === 'F5' || event.code === 'F12' || event.metaKey;
  }

  // The character a key press typed, as a Unicode code point (0 for none).
  function typedCodePoint(event) {
    if ((event.ctrlKey && !event.altKey) || event.metaKey) return 0;
    const characters = Array.from(event.key);
    return characters.length === 1 ? characters[0].codePointAt(0) : 0;
  }

  function sendKey(event, pressed) {
    if (keyText === 0) keyText = Module._malloc(keyTextLimit);
    Module.stringToUTF8(event.code, keyText, keyTextLimit);
    Module._WebKey(keyText, pressed, event.repeat, pressed ? typedCodePoint(event) : 0);
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (screen.requestFullscreen) {
      screen.requestFullscreen().catch(function () {});
    }
  }

  window.addEventListener('keydown', function (event) {
    if (isWindowKey(event)) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    if (isBrowserKey(event) || page.state === 'ended') return;
    event.preventDefault();
    if (page.state === 'running') {
      sendKey(event, true);
    } else if (!event.repeat) {
      requestStart();
    }
  });

  window.addEventListener('keyup', function (event) {
    if (page.state !== 'running' || isWindowKey(event) || isBrowserKey(event)) return;
    event.preventDefault();
    sendKey(event, false);
  });

  function screenPoint(event) {
    const box = screen.getBoundingClientRect();
    return [Math.floor(event.clientX - box.left), Math.floor(event.clientY - box.top)];
  }

  function pointerButton(event) {
    return event.button === 0 ? 0 : event.button === 2 ? 1 : -1;
  }

  screen.addEventListener('mousemove', function (event) {
    if (page.state !== 'running') return;
    const [x, y] = screenPoint(event);
    Module._WebPointerMotion(x, y);
  });
  screen.addEventListener('mousedown', function (event) {
    event.preventDefault();
    if (page.state !== 'running') {
      if (event.button === 0) requestStart();
      return;
    }
    const [x, y] = screenPoint(event);
    Module._WebPointerButton(pointerButton(event), true, x, y);
  });
  window.addEventListener('mouseup', function (event) {
    if (page.state !== 'running') return;
    const [x, y] = screenPoint(event);
    Module._WebPointerButton(pointerButton(event), false, x, y);
  });
  screen.addEventListener('contextmenu', function (event) {
    event.preventDefault();
  });

  function releaseAll() {
    if (page.state === 'running') Module._WebReleaseAll();
  }
  window.addEventListener('blur', releaseAll);
  // A hidden page gets its timers late and seldom, which would garble the music: it is silent
  // until it is shown again.
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) releaseAll();
    if (audioContext === null || page.state !== 'running') return;
    if (document.hidden) {
      audioContext.suspend();
    } else {
      audioContext.resume();
    }
  });

  fullScreenButton.addEventListener('click', function () {
    fullScreenButton.blur();
    toggleFullScreen();
  });
  document.getElementById('again').addEventListener('click', function () {
    location.reload();
  });
  new ResizeObserver(layOut).observe(screen);

  // --- The module ------------------------------------------------------------------------

  window.Module = {
    noInitialRun: true,
    printErr: function (text) { console.warn(text); },
    kwadoxPlaceCanvas: placeCanvas,
    kwadoxPresent: present,
    kwadoxProgramEnded: programEnded,
    onRuntimeInitialized: function () {
      page.state = 'ready';
      page.readyMs = performance.now();
      page.storage = Module.kwadoxStorage;
      layOut();
      if (page.storage && page.storage.error) {
        setStatus('Ready. This browser does not keep the tables: ' + page.storage.error);
      } else {
        setStatus('Ready.');
      }
      if (startWanted) {
        start();
      } else {
        startPanel.hidden = false;
      }
    },
    onAbort: function (what) {
      setStatus('The game stopped with an error: ' + what);
    },
  };
})();
