// page: downloads the program and data/ with a progress bar, runs the program's start-up (which
// decodes the pictures), then enables Play; Play starts the sound and the frames, at the picture
// time of #t=MS when the address has it. While it plays, the desktop's keys (Space, Left, Right,
// Page Up, Page Down, Home, Escape) and a control bar pause, seek, copy a link to the moment and go
// full screen; the bar shows on pointer, touch or key and fades while the demo plays untouched.
// The demo's own messages that begin "Couldn't" are shown in the page. When the browser's sound cannot start,
// the page says why and plays without it on the page's clock. ?offline plays without sound, 40 ms a
// frame, and records every frame's picture time, cost and a hash of its canvas pixels in
// window.demo (the tests read it; the real-time mode records its picture and audio clocks there).
// ?offline&cost neither shows the frames nor hashes them, and records their cost: drawing a frame
// on the canvas or reading it back slows the frame after it.
'use strict';

const params = new URLSearchParams(location.search);
const offline = params.has('offline');
const costOnly = offline && params.has('cost');
const program = 'VKr-ostrel';
const fetchers = 6; // downloads at once
// How long Play waits for the audio context to start: a browser without an output device or
// whose autoplay policy blocks the page can leave resume() pending for ever.
const soundStartBoundMs = 5000;
const noticeMs = 10000; // how long a notice stays over the playing demo
const idleMs = 2500; // the control bar fades this long after the last pointer move or key
// The desktop's keys, by the page's key names, as browser key codes (entry_web.cpp's table).
const demoKeys = { ' ': 32, ArrowLeft: 37, ArrowRight: 39, PageUp: 33, PageDown: 34, Home: 36, Escape: 27 };
const spaceKey = 32;

const canvas = document.getElementById('canvas');
const bar = document.getElementById('bar');
const statusLine = document.getElementById('status');
const playButton = document.getElementById('play');
const againButton = document.getElementById('again');
const noticeLine = document.getElementById('notice');
const controls = document.getElementById('controls');
const toggleButton = document.getElementById('toggle');
const seekbar = document.getElementById('seekbar');
const timeText = document.getElementById('time');

const demo = window.demo = {
  state: 'loading', error: null, readyAt: null, bytes: 0,
  frames: [],      // offline: [picture time ms, FNV-1a of the RGB bytes (null with cost), the frame's own work ms]
  clock: [],       // real time, per frame: [picture time ms, audio clock heard s, audio clock s, page clock ms]
                   // (the audio clocks null without sound)
  soundError: null, // why the sound could not start, if it could not
  playAt: null,     // page clock at Play, ms, when the program started
  audioStart: null, audioNext: 0, frameStart: 0,
  sources: [],     // real time: [start s, length s] of every sound buffer on the audio clock
  gaps: [],        // real time: [from s, to s] on the audio clock where the sound stood still
  drops: [],       // real time: [audio clock s, index in sources of the next buffer, picture time ms]
                   // of every seek, pause and resume: the queued sound dropped there
  lag: null,       // real time: the audio clock's lead over the heard sound when the sound last
                   // started (Play, a seek, a resume), ms
  link: null,      // the last link to a moment the page made
  keyToFrame: [],  // ms from each key's seek or pause to the end of the next frame (drawn at the new time)
  afterFrame: null, // called with each frame's picture time (the tests seek from it)
};
// The picture time #t=MS in the address asks for, or null. The program clamps it to the demo.
function askedTime() {
  const at = /^#t=(\d+)$/.exec(location.hash);
  return at ? Number(at[1]) : null;
}

function say(text, error) {
  statusLine.textContent = text;
  statusLine.classList.toggle('error', !!error);
}

function fail(text) {
  if (demo.error) return;
  demo.error = text;
  demo.state = 'failed';
  document.body.classList.remove('playing', 'idle');
  controls.hidden = true;
  playButton.disabled = true;
  say(text, true);
}

// Fetches url, adding its bytes to the progress as they arrive; null when the server has no such file.
async function download(url, progress) {
  const response = await fetch(url);
  if (!response.ok) return null;
  const reader = response.body.getReader();
  const parts = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    parts.push(value);
    length += value.length;
    progress(value.length);
  }
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const p of parts) { bytes.set(p, at); at += p.length; }
  return bytes;
}

// Every sound buffer's start and length on the audio clock, s, as Emscripten's SDL layer
// schedules them one after the other. A buffer that starts later than the previous one ends (the
// page was held up longer than the queued sound lasts) leaves a gap: the sound stands still.
const startSource = AudioBufferSourceNode.prototype.start;
const gapMinS = 0.001;
// The buffers not yet played out, [node, end s], which a seek or a pause stops.
let queued = [];
AudioBufferSourceNode.prototype.start = function (when, ...rest) {
  const length = this.buffer ? this.buffer.duration : 0;
  if (demo.audioStart === null) demo.audioStart = when;
  else if (demo.audioNext !== null && when > demo.audioNext + gapMinS) demo.gaps.push([demo.audioNext, when]);
  demo.sources.push([when, length]);
  demo.audioNext = when + length;
  const now = this.context.currentTime;
  queued = queued.filter(([, end]) => end > now);
  queued.push([this, when + length]);
  return startSource.call(this, when, ...rest);
};

// After a seek, a pause or a resume: the sound already queued (up to 1.9 s of it) is stopped and
// the next buffer, the program's sound from the new time, is scheduled afresh as soon as the
// browser lets the page run again. The program makes its time base at that buffer, as at Play.
function dropSound() {
  const ctx = SDL.audioContext;
  if (!SDL.audio || !ctx) return;
  for (const [node] of queued) node.stop();
  queued = [];
  SDL.audio.nextPlayTime = 0;
  demo.audioNext = null; // the new start is no gap
  demo.drops.push([ctx.currentTime, demo.sources.length, Module._web_curtime()]);
  if (!SDL.audio.paused) setTimeout(() => { if (SDL.audio) SDL.audio.queueNewAudioData(); }, 0);
}

// The audio clock of what is heard now, s: the output's last timestamp carried forward by the
// page's clock, but never past the clock of what is being mixed.
function heardTime(ctx, now) {
  const out = ctx.getOutputTimestamp();
  return Math.min(ctx.currentTime, out.contextTime + (now - out.performanceTime) / 1000);
}

// The program's clock in real time, ms: the audio clock as heard less the gaps in the sound so
// far, i.e. the sound's played position (up to a constant). Picture time follows it; it never
// runs back.
let soundClockLast = -Infinity;
function soundClock() {
  const heard = heardTime(SDL.audioContext, performance.now());
  let played = heard; // s
  for (const [from, to] of demo.gaps) {
    if (heard > from) played -= Math.min(heard, to) - from;
  }
  soundClockLast = Math.max(soundClockLast, played * 1000);
  return soundClockLast;
}

function fnv1a(data) {
  let h = 0x811c9dc5;
  for (let i = 0; i < data.length; i += 4) {
    h = Math.imul(h ^ data[i], 16777619);
    h = Math.imul(h ^ data[i + 1], 16777619);
    h = Math.imul(h ^ data[i + 2], 16777619);
  }
  return h >>> 0;
}

// How far the audio clock runs ahead of the sound being heard now, s.
function heardLag(ctx) {
  return Math.max(0, ctx.currentTime - heardTime(ctx, performance.now()));
}

function afterFrame() {
  const time = Module._web_curtime();
  showTime(time);
  recordFrame(time);
  if (keyAt !== null) {
    demo.keyToFrame.push(performance.now() - keyAt);
    keyAt = null;
  }
  if (demo.afterFrame) demo.afterFrame(time);
}

// What the tests read of each frame (window.demo): see demo.frames and demo.clock.
function recordFrame(time) {
  if (offline) {
    const pixels = costOnly ? null : canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    demo.frames.push([time, pixels && fnv1a(pixels), Module._web_frame_ms()]);
    return;
  }
  if (demo.soundError) {
    demo.clock.push([time, null, null, demo.frameStart]);
    return;
  }
  const ctx = SDL.audioContext;
  if (demo.audioStart === null || !ctx) return;
  demo.clock.push([time, heardTime(ctx, demo.frameStart), ctx.currentTime, demo.frameStart]);
}

function ready() {
  if (demo.error) return;
  demo.state = 'ready';
  demo.readyAt = performance.now();
  bar.style.width = '100%';
  say(offline ? 'Ready (offline mode, no sound).' : 'Ready.');
  playButton.disabled = false;
}

// A line over the playing demo for a while.
function notice(text) {
  noticeLine.textContent = text;
  noticeLine.hidden = false;
  setTimeout(() => { noticeLine.hidden = true; }, noticeMs);
}

// Starts the audio context; resolves to null once it runs, else to why it does not.
async function startSound(ctx) {
  if (!ctx) return 'the browser has no Web Audio';
  if (ctx.state !== 'running') {
    const late = Symbol('late');
    let timer;
    const bound = new Promise((resolve) => { timer = setTimeout(resolve, soundStartBoundMs, late); });
    try {
      if (await Promise.race([ctx.resume(), bound]) === late)
        return `the audio context did not start within ${soundStartBoundMs / 1000} s`;
    } catch (e) {
      return String((e && (e.message || e.name)) || e).replace(/\.$/, '');
    } finally {
      clearTimeout(timer);
    }
  }
  return ctx.state === 'running' ? null : `the audio context is ${ctx.state}`;
}

async function play() {
  if (demo.state !== 'ready') return;
  demo.state = 'playing';
  playButton.disabled = true;
  const ctx = SDL.audioContext;
  if (!offline) demo.soundError = await startSound(ctx);
  if (demo.soundError) {
    notice(`Sound could not start: ${demo.soundError}. Playing without sound.`);
  } else if (!offline) {
    // The program puts picture time zero one device buffer after its first audio callback (at
    // Play, a seek or a resume), when a desktop device plays that buffer. The browser's SDL layer
    // schedules it a fixed delay ahead on the audio clock, and the clock runs ahead of what is
    // heard by the output's latency, which changes once sound flows (Chromium reports none
    // before) and jitters from one output timestamp to the next. So the first buffer's delay is
    // set from the lag at that very moment, the lag the program's time base was just taken
    // with: the buffer is heard one buffer after it was filled, as the program counts.
    for (let i = 0; i < 50 && ctx.getOutputTimestamp().contextTime <= 0; i++)
      await new Promise((r) => setTimeout(r, 20));
    const push = SDL.audio.pushAudio;
    SDL.audio.pushAudio = (ptr, size) => {
      if (SDL.audio.nextPlayTime === 0 && !SDL.audio.paused) {
        demo.lag = heardLag(ctx) * 1000;
        SDL.audio.bufferingDelay = Math.max(0, SDL.audio.bufferDurationSecs - demo.lag / 1000);
      }
      return push(ptr, size);
    };
    Module.clock = soundClock;
  }
  document.body.classList.add('playing');
  demo.playAt = performance.now();
  Module._web_play(offline || demo.soundError ? 0 : 1, costOnly ? 0 : 1);
  if (askedTime() !== null) Module._web_seek(askedTime());
  showControls();
}

// --- The control bar ---------------------------------------------------------------------------

let idleTimer = 0;
let keyAt = null; // when the last key that sought or paused arrived (page clock, ms)
let dragging = false; // the seek bar's thumb is held: the frames do not move it

// m:ss; the first frames, before the first sound is heard, count from below zero.
function clockText(ms) {
  const s = Math.floor(Math.max(0, ms) / 1000);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

// The bar's time, thumb and play/pause button for picture time ms.
function showTime(ms) {
  const paused = Module._web_paused() !== 0;
  const label = paused ? 'Play' : 'Pause';
  if (toggleButton.textContent !== label) {
    toggleButton.textContent = label;
    toggleButton.setAttribute('aria-label', label);
  }
  if (!dragging) seekbar.value = ms;
  const text = `${clockText(ms)} / ${clockText(Module._web_end())}`;
  if (timeText.textContent !== text) {
    timeText.textContent = text;
    seekbar.setAttribute('aria-valuetext', clockText(ms));
  }
}

// Shows the bar; while the demo plays (not paused) it fades again after idleMs untouched.
function wake() {
  if (controls.hidden) return;
  document.body.classList.remove('idle');
  clearTimeout(idleTimer);
  idleTimer = setTimeout(() => {
    if (demo.state === 'playing' && !Module._web_paused() && !dragging) document.body.classList.add('idle');
  }, idleMs);
}

// After Play: the seek bar spans the demo, with a mark at every scene's start.
function showControls() {
  const end = Module._web_end();
  seekbar.max = end;
  const marks = document.getElementById('marks');
  marks.textContent = '';
  for (let i = 0; i < Module._web_scenes(); i++) {
    const mark = document.createElement('span');
    mark.style.left = `${(100 * Module._web_scene_start(i)) / end}%`;
    marks.appendChild(mark);
  }
  controls.hidden = false;
  showTime(Module._web_curtime());
  wake();
}

function seekTo(ms) {
  if (demo.state !== 'playing') return;
  Module._web_seek(ms);
  showTime(Module._web_curtime());
}

toggleButton.addEventListener('click', () => {
  if (demo.state !== 'playing') return;
  Module._web_pause(Module._web_paused() ? 0 : 1);
  showTime(Module._web_curtime());
  wake();
});
seekbar.addEventListener('pointerdown', () => { dragging = true; });
for (const type of ['pointerup', 'pointercancel', 'change']) seekbar.addEventListener(type, () => { dragging = false; wake(); });
seekbar.addEventListener('input', () => seekTo(Number(seekbar.value)));
document.getElementById('link').addEventListener('click', async () => {
  const url = `${location.href.split('#')[0]}#t=${Module._web_curtime()}`;
  demo.link = url;
  try {
    await navigator.clipboard.writeText(url);
    notice(`Link copied: ${url}`);
  } catch (e) {
    notice(`Copy this link: ${url}`);
  }
});
for (const type of ['pointermove', 'pointerdown']) document.addEventListener(type, wake);
// The desktop's keys. Space on a focused button presses that button instead; a key held down
// acts once, as on the desktop.
document.addEventListener('keydown', (e) => {
  if (demo.state !== 'playing') return;
  wake();
  const code = demoKeys[e.key];
  if (code === undefined || e.altKey || e.ctrlKey || e.metaKey) return;
  if (code === spaceKey && e.target instanceof HTMLButtonElement) return;
  e.preventDefault();
  const at = performance.now();
  if (!e.repeat && Module._web_key(code)) {
    keyAt = at;
    showTime(Module._web_curtime());
  }
});
addEventListener('hashchange', () => {
  if (askedTime() !== null) seekTo(askedTime());
});

function ended() {
  demo.state = 'ended';
  controls.hidden = true;
  document.body.classList.remove('idle');
  document.body.classList.remove('playing');
  noticeLine.hidden = true;
  say('The demo has ended.');
  playButton.hidden = true;
  againButton.hidden = false;
}

async function start() {
  const list = await (await fetch('data.json')).json();
  const wasmSize = Number((await fetch(program + '.wasm', { method: 'HEAD' })).headers.get('Content-Length')) || 0;
  const total = list.reduce((sum, f) => sum + f.size, 0) + wasmSize;
  const progress = (n) => {
    demo.bytes += n;
    bar.style.width = Math.min(100, (100 * demo.bytes) / total) + '%';
  };
  say('Downloading…');
  const files = new Map();
  const queue = list.slice();
  const worker = async () => {
    for (let f; (f = queue.shift());) {
      const bytes = await download('data/' + encodeURIComponent(f.name), progress);
      if (bytes) files.set(f.name, bytes);
    }
  };
  const wasm = download(program + '.wasm', progress);
  await Promise.all(Array.from({ length: fetchers }, worker));
  const wasmBinary = await wasm;
  if (!wasmBinary) return fail("Couldn't download " + program + '.wasm');
  say('Decoding the pictures…');

  window.Module = {
    canvas,
    arguments: offline ? ['--windowed', '--offline'] : ['--windowed'],
    wasmBinary,
    // About 1.9 s of sound queued ahead (20 buffers of 93 ms instead of 5), so that a page held
    // up by a busy machine does not run out of sound.
    SDL_numSimultaneouslyQueuedBuffers: 20,
    screenIsReadOnly: true, // every frame writes the whole screen: no copy back on lock
    clock: () => performance.now(), // the program's clock; in real time the sound's from Play on
    preRun: [() => {
      FS.mkdir('/data');
      for (const [name, bytes] of files) FS.writeFile('/data/' + name, bytes);
      files.clear();
    }],
    postRun: [() => setTimeout(ready, 0)],
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      if (text.startsWith("Couldn't")) fail(text);
    },
    quit: (status, thrown) => {
      if (status !== 0) fail(demo.error || 'The demo stopped with status ' + status);
      throw thrown;
    },
    onAbort: (what) => fail('The demo stopped: ' + what),
    preMainLoop: () => { demo.frameStart = performance.now(); },
    postMainLoop: afterFrame,
    onDemoEnd: ended,
    dropSound,
    keyboardListeningElement: document.createElement('div'), // the page hands SDL its keys itself
  };
  const script = document.createElement('script');
  script.src = program + '.js';
  script.onerror = () => fail("Couldn't download " + program + '.js');
  document.body.appendChild(script);
}

playButton.addEventListener('click', play);
// Again from the beginning, also when the address asked for a later start.
againButton.addEventListener('click', () => {
  history.replaceState(null, '', location.pathname + location.search);
  location.reload();
});
function toggleFullscreen() {
  const stage = document.getElementById('stage');
  if (document.fullscreenElement) document.exitFullscreen();
  else if (stage.requestFullscreen) stage.requestFullscreen();
}
document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
document.getElementById('full').addEventListener('click', toggleFullscreen);
start().catch((e) => fail('The page could not start: ' + e));
