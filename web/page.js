// page: downloads the program and data/ with a progress bar, runs the program's start-up (which
// decodes the pictures), then enables Play; Play starts the sound and the frames. The demo's own
// messages that begin "Couldn't" are shown in the page. ?offline plays without sound, 40 ms a
// frame, and records every frame's picture time, cost and a hash of its canvas pixels in
// window.demo (the tests read it; the real-time mode records its picture and audio clocks there).
'use strict';

const params = new URLSearchParams(location.search);
const offline = params.has('offline');
const program = 'VKr-ostrel';
const fetchers = 6; // downloads at once

const canvas = document.getElementById('canvas');
const bar = document.getElementById('bar');
const statusLine = document.getElementById('status');
const playButton = document.getElementById('play');
const againButton = document.getElementById('again');

const demo = window.demo = {
  state: 'loading', error: null, readyAt: null, bytes: 0,
  frames: [],      // offline: [picture time ms, FNV-1a of the RGB bytes, the frame's own work ms]
  clock: [],       // real time: [picture time ms, audio played ms, audio context ms] per frame
  audioStart: null, audioNext: 0, frameStart: 0,
  gaps: [],        // real time: [sound time s, gap s] where the sound had to wait
};

function say(text, error) {
  statusLine.textContent = text;
  statusLine.classList.toggle('error', !!error);
}

function fail(text) {
  if (demo.error) return;
  demo.error = text;
  demo.state = 'failed';
  document.body.classList.remove('playing');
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

// The first audio buffer's start on the audio clock, s: where the sound's time zero lies.
const startSource = AudioBufferSourceNode.prototype.start;
// Later buffers must follow without a gap; a gap (the page was held up longer than the queued
// sound lasts) shifts the sound behind the picture, and is counted.
AudioBufferSourceNode.prototype.start = function (when, ...rest) {
  if (demo.audioStart === null) demo.audioStart = when;
  else if (when > demo.audioNext + 0.001) demo.gaps.push([demo.audioNext - demo.audioStart, when - demo.audioNext]);
  demo.audioNext = when + (this.buffer ? this.buffer.duration : 0);
  return startSource.call(this, when, ...rest);
};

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
  const out = ctx.getOutputTimestamp();
  return Math.max(0, ctx.currentTime - (out.contextTime + (performance.now() - out.performanceTime) / 1000));
}

function afterFrame() {
  const time = Module._web_curtime();
  if (offline) {
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    demo.frames.push([time, fnv1a(pixels), Module._web_frame_ms()]);
    return;
  }
  const ctx = SDL.audioContext;
  if (demo.audioStart === null || !ctx) return;
  // The audio clock at the frame's start, by the output's own timestamp (what is heard).
  const out = ctx.getOutputTimestamp();
  const heard = out.contextTime + (demo.frameStart - out.performanceTime) / 1000;
  demo.clock.push([time, (heard - demo.audioStart) * 1000, (ctx.currentTime - demo.audioStart) * 1000]);
}

function ready() {
  if (demo.error) return;
  demo.state = 'ready';
  demo.readyAt = performance.now();
  bar.style.width = '100%';
  say(offline ? 'Ready (offline mode, no sound).' : 'Ready.');
  playButton.disabled = false;
}

async function play() {
  if (demo.state !== 'ready') return;
  demo.state = 'playing';
  playButton.disabled = true;
  if (!offline) {
    const ctx = SDL.audioContext;
    if (ctx.state !== 'running') await ctx.resume();
    // The program puts picture time zero one device buffer after its first audio callback, when
    // a desktop device plays that buffer. The browser's SDL layer schedules it 50 ms ahead on
    // the audio clock, and the clock runs ahead of what is heard by the output's latency: the
    // schedule is set so that the buffer is heard one buffer after it was filled.
    for (let i = 0; i < 50 && ctx.getOutputTimestamp().contextTime <= 0; i++)
      await new Promise((r) => setTimeout(r, 20));
    demo.lag = heardLag(ctx) * 1000;
    SDL.audio.bufferingDelay = Math.max(0, SDL.audio.bufferDurationSecs - demo.lag / 1000);
  }
  document.body.classList.add('playing');
  Module._web_play();
}

function ended() {
  demo.state = 'ended';
  document.body.classList.remove('playing');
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
  };
  const script = document.createElement('script');
  script.src = program + '.js';
  script.onerror = () => fail("Couldn't download " + program + '.js');
  document.body.appendChild(script);
}

playButton.addEventListener('click', play);
againButton.addEventListener('click', () => location.reload());
document.getElementById('fullscreen').addEventListener('click', () => {
  const stage = document.getElementById('stage');
  if (document.fullscreenElement) document.exitFullscreen();
  else if (stage.requestFullscreen) stage.requestFullscreen();
});
start().catch((e) => fail('The page could not start: ' + e));
