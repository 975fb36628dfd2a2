// test: the web page in headless Chromium and Firefox (Debian's, through puppeteer-core), each
// playing to a null sink of its own on the sound server that web/test/run.sh starts
// (PULSE_SERVER). In each browser:
//  - offline mode: every frame's canvas equals the Linux offline program's frame of the same
//    time, in every frame that no rand() value reaches (the facts tool's rand-free frames);
//  - real time: Play starts the audio context, the sound reaches the browser's sink, picture time
//    follows the played sound within one frame at several points, also after the page was held
//    up long enough to leave a gap in the sound, and the demo ends by itself and says so;
//  - sound that cannot start (resume() rejecting or never settling, no sound server): the page
//    says so in one line and plays without sound on its own clock from Play;
//  - seeking: in offline mode, seeks into every scene, backwards and forwards, draw the Linux
//    offline frames of the times they reach; in real time, #t=MS starts there, the keys seek and
//    pause with the sound (the queued sound dropped, the picture following the sound from the new
//    time within one frame, silence at the sink while paused), and the control bar shows on a
//    pointer move, fades while playing, is reached by Tab with its focus shown, seeks by a click
//    and copies a link to the moment;
//  - Escape ends the demo;
//  - a missing picture and a broken soundtrack on the server show their "Couldn't" line.
// Prints one line per check, naming the browser, and a closing "N passed, N failed"; exits 1 on
// any failure. VKR_WEB_TESTS and VKR_WEB_BROWSERS (comma-separated) pick tests and browsers.
// Usage: node web/test/test.mjs REPO   (run in build-web/test, where puppeteer-core is installed)

import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const root = path.resolve(process.argv[2] || '.');
const work = path.join(root, 'build-web', 'test');
const site = path.join(root, 'build-web', 'site');
const offlineProgram = path.join(root, 'build', 'VKr-ostrel-offline');
const factsTool = path.join(root, 'build', 'tools', 'facts', 'VKr-ostrel-facts');
const require = createRequire(path.join(work, 'package.json'));
const puppeteer = require('puppeteer-core');

const stepMs = 40;          // the offline program's frame step
const offlinePasses = 3;    // offline plays whose frames are compared
const costPasses = 3;       // offline plays in memory; each frame's cost is its median over them
const demoEndMs = 184375;   // the timeline's last row
const checkpointsMs = [1000, 30000, 60000, 90000, 120000, 150000, 180000];
const holdAtMs = 20000;     // picture time at which the real-time test holds the page up
const holdMs = 2500;        // for longer than the 1.9 s of sound the page keeps queued
// The rand-free frames of the whole demo when this check was written (4610 frames, three random
// sequences): a smaller set means the facts or the demo's draws changed, and less is compared.
const randomFreeFloor = 2266;
const soundAtMs = 5000;       // picture time at which the real-time test listens to the sink
const listenMs = 1000;        // for this long
const sinkRate = 44100;       // the recording of the sink's monitor: 16-bit stereo at this rate
const silencePeak = 328;      // 1 % of full scale: a quieter recording counts as silence
const noSoundPlayMs = 3000;   // how long the checks without sound let the demo play
const soundStartBoundMs = 5000; // the page's bound on the audio context's start (page.js)
const seekIntoMs = 1200;      // the offline seek test enters each scene this far after its start
const seekPlayFrames = 15;    // and plays this many frames there before the next seek
const seekStartMs = 60000;    // the real-time seek test's #t=
const keyLatencyMs = 200;     // from the test's reading of picture time to its key reaching the page
const idleMs = 2500;          // the page's control bar fades this long after the last input (page.js)

// The browsers, Debian's, through puppeteer-core. Chromium is not muted (puppeteer mutes it by
// default) so that its sound goes to the sound server as a desktop's would.
const browsers = {
  chromium: (env) => puppeteer.launch({ browser: 'chrome', executablePath: '/usr/bin/chromium', headless: true, env,
    ignoreDefaultArgs: ['--mute-audio'],
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'] }),
  firefox: (env) => puppeteer.launch({ browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true, env }),
};

// The browser whose tests run now ('' for none).
let testing = '';
const current = () => testing;
// Results per browser.
const results = new Map();
function check(ok, name, detail = '') {
  const r = results.get(current()) || { passed: 0, failed: 0 };
  if (ok) r.passed++;
  else r.failed++;
  results.set(current(), r);
  console.log(`${ok ? 'PASS' : 'FAIL'} ${current() ? `[${current()}] ` : ''}${name}${detail ? ': ' + detail : ''}`);
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.json': 'application/json', '.png': 'image/png', '.jpg': 'image/jpeg', '.mp3': 'audio/mpeg' };

// Serves folder on 127.0.0.1 (as python3's http.server does for a viewer), isolated across
// origins so that the browser's clock runs at 5 us instead of 100 us for the cost figures.
async function serve(folder) {
  const server = http.createServer((req, res) => {
    const file = path.join(folder, decodeURIComponent(new URL(req.url, 'http://x').pathname));
    fs.readFile(file, (err, body) => {
      if (err || !file.startsWith(folder)) {
        res.writeHead(404);
        return res.end();
      }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Content-Length': body.length, 'Cross-Origin-Opener-Policy': 'same-origin',
        'Cross-Origin-Embedder-Policy': 'require-corp' });
      res.end(req.method === 'HEAD' ? undefined : body);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, stop: () => server.close() };
}

// A copy of the site (links) whose data/ is changed by alter(folder).
function variant(name, alter) {
  const dir = path.join(work, 'sites', name);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(path.join(dir, 'data'), { recursive: true });
  for (const f of fs.readdirSync(site)) {
    if (f !== 'data') fs.symlinkSync(path.join(site, f), path.join(dir, f));
  }
  for (const f of fs.readdirSync(path.join(site, 'data'))) {
    fs.symlinkSync(path.join(site, 'data', f), path.join(dir, 'data', f));
  }
  alter(path.join(dir, 'data'));
  return dir;
}

function fnv1a(rgb) {
  let h = 0x811c9dc5;
  for (let i = 0; i < rgb.length; i++) h = Math.imul(h ^ rgb[i], 16777619);
  return h >>> 0;
}

// Runs the Linux offline program in a scratch folder and hashes each frame as soon as the next
// one exists, deleting it, so that only a few frames are ever on disk. Resolves to a Map of
// picture time -> hash and the "Couldn't" line, if any.
function nativeFrames(dataDir) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vkr-web-native-'));
  fs.symlinkSync(dataDir, path.join(dir, 'data'));
  const child = spawn(offlineProgram, [], { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'],
    env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' } });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  let exited = false;
  child.on('exit', () => { exited = true; });
  const hashes = new Map();
  const name = (n) => path.join(dir, String(n).padStart(4, '0') + '.pnm');
  return new Promise((resolve) => {
    let n = 0;
    const poll = () => {
      for (;;) {
        const ended = exited;
        if (!fs.existsSync(name(n))) {
          if (ended) break;
          return setTimeout(poll, 5);
        }
        if (!ended && !fs.existsSync(name(n + 1))) return setTimeout(poll, 5);
        const file = fs.readFileSync(name(n));
        // Binary PNM: "P6", width, height, maxval, one whitespace byte, then RGB.
        let at = 0;
        for (let fields = 0; fields < 4; fields++) {
          while (/\s/.test(String.fromCharCode(file[at]))) at++;
          while (!/\s/.test(String.fromCharCode(file[at]))) at++;
        }
        hashes.set(stepMs * (n + 1), fnv1a(file.subarray(at + 1)));
        fs.unlinkSync(name(n));
        n++;
      }
      fs.rmSync(dir, { recursive: true, force: true });
      resolve({ hashes, error: (stderr.match(/^Couldn't.*$/m) || [null])[0] });
    };
    poll();
  });
}

// Runs the facts tool (tools/facts) with args; resolves to its status and its lines, each split
// at blanks (the first word names the kind of fact).
async function facts(args) {
  const { status, out, err } = await run(factsTool, args);
  return { status, lines: out.split('\n').filter((l) => l).map((l) => l.split(' ')), err };
}

// Runs a command; resolves to its status and its output.
function run(command, args) {
  return new Promise((resolve) => {
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    child.stdout.on('data', (d) => { out += d; });
    child.stderr.on('data', (d) => { err += d; });
    child.on('error', (e) => resolve({ status: -1, out, err: String(e) }));
    child.on('close', (status) => resolve({ status, out, err: err.trim() }));
  });
}

// Records ms of a sink's monitor (what the sound server plays into it), 16-bit stereo; resolves
// to its samples.
function recordSink(sink, ms) {
  const bytes = Math.round((sinkRate * 4 * ms) / 1000);
  return new Promise((resolve) => {
    const child = spawn('parec', ['-d', `${sink}.monitor`, '--raw', '--format=s16le',
      `--rate=${sinkRate}`, '--channels=2'], { stdio: ['ignore', 'pipe', 'ignore'] });
    const parts = [];
    let length = 0;
    const done = () => {
      child.kill();
      const all = Buffer.concat(parts);
      const whole = Math.min(all.length, bytes) & ~3; // whole stereo frames
      resolve(new Int16Array(all.buffer.slice(all.byteOffset, all.byteOffset + whole)));
    };
    const timer = setTimeout(done, 4 * ms);
    child.stdout.on('data', (d) => {
      parts.push(d);
      length += d.length;
      if (length >= bytes) {
        clearTimeout(timer);
        done();
      }
    });
    child.on('error', () => { clearTimeout(timer); resolve(new Int16Array(0)); });
  });
}

// The null sink a browser plays to.
const sinkOf = (name) => `vkr_web_${name}`;

// What reaches a sink of the sound server now: the names of the streams playing into it and the
// loudness of a recording of it.
async function soundAtSink(sink) {
  if (!process.env.PULSE_SERVER) return { streams: [], samples: 0, peak: 0, rms: 0 };
  // "INDEX NAME ..." per sink; "Sink Input #N" blocks, each with its "Sink: INDEX".
  const sinks = await run('pactl', ['list', 'short', 'sinks']);
  const index = (sinks.out.split('\n').map((l) => l.split('\t')).find((l) => l[1] === sink) || [])[0];
  const inputs = await run('pactl', ['list', 'sink-inputs']);
  const streams = inputs.out.split(/^Sink Input #/m).filter((b) => index !== undefined && new RegExp(`^\\s*Sink: ${index}$`, 'm').test(b))
    .map((b) => (b.match(/application\.name = "([^"]*)"/) || [null, '?'])[1]);
  const samples = await recordSink(sink, listenMs);
  let peak = 0;
  let sum = 0;
  for (const v of samples) {
    peak = Math.max(peak, Math.abs(v));
    sum += v * v;
  }
  return { streams, samples: samples.length, peak, rms: samples.length ? Math.sqrt(sum / samples.length) : 0 };
}

// A new page at url; a function given after it runs in the page, with the arguments after it,
// before the page's scripts.
async function openPage(browser, url, ...beforeScripts) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  page.on('pageerror', (e) => console.log(`page error [${current()}]: ${e.message}`));
  if (beforeScripts.length) await page.evaluateOnNewDocument(...beforeScripts);
  await page.goto(url);
  return page;
}

async function waitState(page, states, timeoutMs) {
  await page.waitForFunction((s) => s.includes(window.demo && window.demo.state), { timeout: timeoutMs, polling: 100 }, states);
  return page.evaluate(() => window.demo.state);
}

// What every browser's offline frames are compared with: the rand-free frames and the timeline
// rows from the facts tool, and the Linux offline program's frames (a promise: it plays while
// the browsers do).
async function offlineReference() {
  // The frames no rand() value reaches: "frame N TIME_MS ROW DRAWS FREE" lines, and a summary.
  // rand() is the C library's own (glibc's on Linux, the browser build's), seeded from the clock.
  const facts0 = Date.now();
  const randomFree = await facts(['randomfree', path.join(site, 'data')]);
  const freeTimes = new Set(randomFree.lines.filter((l) => l[0] === 'frame' && l[5] === '1').map((l) => Number(l[2])));
  const summary = randomFree.lines.find((l) => l[0] === 'summary') || [];
  const freeCount = Number(summary[4] || 0);
  const stretches = randomFree.lines.filter((l) => l[0] === 'free').map((l) => `${l[3]}-${l[4]}`);
  console.log(`rand-free frames (facts tool, ${((Date.now() - facts0) / 1000).toFixed(0)} s): ${stretches.join(', ')} ms`);
  check(randomFree.status === 0 && freeTimes.size === freeCount && freeCount >= randomFreeFloor,
    'the facts tool gives the rand-free frames',
    `status ${randomFree.status}, ${freeTimes.size} listed, ${freeCount} of ${summary[2]} frames, at least ` +
    `${randomFreeFloor}${randomFree.err ? '; ' + randomFree.err : ''}`);
  const timeline = await facts(['timeline']);
  return { freeTimes, timeline, native: nativeFrames(path.join(site, 'data')) };
}

// One offline play of the page at url; resolves to its frames and the program's memory at the end.
async function playOffline(browser, url) {
  const page = await openPage(browser, url);
  await waitState(page, ['ready', 'failed'], 120000);
  await page.click('#play');
  await waitState(page, ['ended', 'failed'], 900000);
  const frames = await page.evaluate(() => window.demo.frames);
  const heapBytes = await page.evaluate(() => Module.HEAPU8.length);
  await page.close();
  return { frames, heapBytes };
}

async function offlineTest(browser, base, { freeTimes, timeline, native }) {
  // Every pass's frames are compared (rand() is seeded from the clock, so the passes differ
  // outside the rand-free frames). Drawing each frame on the canvas and reading it back slow the
  // frame after it, so the cost figures come from passes of their own that do neither, played as
  // the whole-demo benchmark plays the demo (in memory).
  const passes = [];
  let heapBytes = 0;
  for (let pass = 0; pass < offlinePasses; pass++) {
    const played = await playOffline(browser, base + 'index.html?offline');
    passes.push(played.frames);
    heapBytes = played.heapBytes;
  }
  console.log(`[${current()}] program memory at the end: ${heapBytes} bytes`);
  const { hashes } = await native;
  const counts = passes.map((p) => p.length);
  check(counts.every((n) => n === hashes.size), 'offline mode plays as many frames as the Linux offline program',
    `${counts.join(', ')} and ${hashes.size}`);
  let compared = 0;
  const differing = [];
  for (const frames of passes) {
    for (const [time, hash] of frames) {
      if (!freeTimes.has(time)) continue;
      compared++;
      if (hashes.get(time) !== hash) differing.push(time);
    }
  }
  const expected = freeTimes.size * offlinePasses;
  check(freeTimes.size > 0 && compared === expected && differing.length === 0,
    'offline frames equal the Linux offline frames of the same time in every rand-free frame',
    `${compared} of ${expected} compared (${freeTimes.size} rand-free frames over ${offlinePasses} passes), ` +
    `${differing.length} differ` + (differing.length ? ` (first at ${differing[0]} ms)` : ''));

  const costRuns = [];
  for (let pass = 0; pass < costPasses; pass++)
    costRuns.push((await playOffline(browser, base + 'index.html?offline&cost')).frames);
  const costCounts = costRuns.map((p) => p.length);
  check(costCounts.every((n) => n === hashes.size), 'offline mode in memory plays every frame too',
    `${costCounts.join(', ')} and ${hashes.size}`);
  if (!costCounts.every((n) => n === costCounts[0])) return;
  // Each frame's cost: its median over the passes.
  const costs = costRuns[0].map((f, i) => [f[0], costRuns.map((p) => p[i][2]).sort((a, b) => a - b)[costPasses >> 1]]);
  fs.writeFileSync(path.join(work, `web-frames-${current()}.json`), JSON.stringify(costs));
  reportCost(costs, timeline);
}

// Per timeline row (the facts tool's "row INDEX START_MS NAME" lines), the web frames' median and
// worst cost: the frame's time, timeline walk and effect walk, as the whole-demo benchmark times
// a frame (each frame its median over the passes). Every row has frames, the quit row its last.
function reportCost(frames, timeline) {
  const rows = timeline.lines.filter((l) => l[0] === 'row').map((l) => [Number(l[2]), l[3]]);
  console.log(`[${current()}] web frame cost per timeline row: row, scene, frames, median ms, worst ms`);
  let reported = 0;
  for (let r = 0; r < rows.length; r++) {
    const from = rows[r][0];
    const to = r + 1 < rows.length ? rows[r + 1][0] : Infinity;
    const ms = frames.filter((f) => f[0] >= from && f[0] < to).map((f) => f[1]).sort((a, b) => a - b);
    if (!ms.length) {
      console.log(`  ${r} ${rows[r][1]} 0 - -`);
      continue;
    }
    reported++;
    console.log(`  ${r} ${rows[r][1]} ${ms.length} ${ms[ms.length >> 1].toFixed(3)} ${ms[ms.length - 1].toFixed(3)}`);
  }
  check(timeline.status === 0 && rows.length > 0 && reported === rows.length, 'frame cost reported for every timeline row',
    `${reported} of ${rows.length} rows`);
}

async function realtimeTest(browser, base) {
  const page = await openPage(browser, base + 'index.html');
  const state = await waitState(page, ['ready', 'failed'], 120000);
  // The warning is on screen beside Play, not merely in the page.
  const warning = await page.$eval('#warning', (e) => {
    const box = e.getBoundingClientRect();
    const play = document.getElementById('play').getBoundingClientRect();
    return { text: e.textContent.replace(/\s+/g, ' '), shown: e.checkVisibility() && box.bottom <= innerHeight && box.top >= 0,
      gap: Math.max(0, play.top - box.bottom, box.top - play.bottom) };
  });
  check(state === 'ready' && warning.shown && warning.text.startsWith('Photosensitivity warning') && warning.gap < 50,
    'the page enables Play after the download and the decoding, a photosensitivity warning beside it',
    `${state}; the warning ${warning.shown ? 'shown' : 'not shown'}, ${warning.gap.toFixed(0)} px from Play`);
  const readyAt = await page.evaluate(() => window.demo.readyAt);
  const bytes = await page.evaluate(() => window.demo.bytes);
  console.log(`[${current()}] start-up: page load to Play enabled ${readyAt.toFixed(0)} ms; ${bytes} bytes downloaded (data and wasm)`);
  await page.screenshot({ path: path.join(work, `${current()}-page-ready.png`) });
  await page.click('#play');
  await waitState(page, ['playing', 'ended', 'failed'], 10000);
  const running = await page.waitForFunction(() => window.SDL && SDL.audioContext && SDL.audioContext.state === 'running',
    { timeout: soundStartBoundMs * 2 }).then(() => true, () => false);
  const audio = await page.evaluate(() => ({ error: demo.soundError, notice: document.getElementById('notice').hidden,
    latency: SDL.audioContext && SDL.audioContext.outputLatency, rate: SDL.audioContext && SDL.audioContext.sampleRate }));
  check(running && !audio.error && audio.notice, 'after Play the audio context is running',
    `output latency ${audio.latency === undefined ? 'not told' : (audio.latency * 1000).toFixed(1) + ' ms'}, ` +
    `${audio.rate} Hz${audio.error ? '; the page says: ' + audio.error : ''}`);
  const reach = (at) => page.waitForFunction((t) => window.Module && Module._web_curtime() >= t,
    { timeout: 240000, polling: 50 }, at).catch(() => {});
  await reach(soundAtMs);
  const heard = await soundAtSink(sinkOf(current()));
  check(heard.streams.length > 0 && heard.samples > 0 && heard.peak > silencePeak,
    'the sound reaches the browser\'s sink on the sound server',
    `${sinkOf(current())}'s streams: ${heard.streams.join(', ') || 'none'}; ${heard.samples / 2} frames of its monitor at ` +
    `${soundAtMs / 1000} s, peak ${heard.peak}, RMS ${heard.rms.toFixed(0)} (silence up to ${silencePeak})`);
  await reach(12000);
  await page.screenshot({ path: path.join(work, `${current()}-page-12s.png`) });
  // The page's thread held up longer than the queued sound lasts: the sound must stop and start
  // again later, and the checkpoints after it show whether the picture waited for it.
  await reach(holdAtMs);
  await page.evaluate((ms) => { for (const end = performance.now() + ms; performance.now() < end;); }, holdMs);
  for (const [at, file] of [[60000, 'page-60s.png'], [150000, 'page-150s.png']]) {
    await reach(at);
    await page.screenshot({ path: path.join(work, `${current()}-${file}`) });
  }
  const endState = await waitState(page, ['ended', 'failed'], 240000).catch(() => 'timeout');
  const text = await page.$eval('#status', (e) => e.textContent);
  check(endState === 'ended' && text === 'The demo has ended.', 'the demo reaches its end by itself and says so',
    `${endState}: ${text}`);
  await page.screenshot({ path: path.join(work, `${current()}-page-ended.png`) });
  const { clock, sources, gaps, lag } = await page.evaluate(() =>
    ({ clock: demo.clock, sources: demo.sources, gaps: demo.gaps, lag: demo.lag }));
  console.log(`[${current()}] gaps in the sound: ${gaps.length ? gaps.map(([from, to]) =>
    `${((to - from) * 1000).toFixed(0)} ms at ${(from - sources[0][0]).toFixed(1)} s`).join(', ') : 'none'}`);
  console.log(`[${current()}] audio clock ahead of the heard sound when the sound started: ${lag.toFixed(1)} ms`);
  await page.close();

  // The sound's played position from the first buffer on (a constant apart from picture time).
  const played = playedFrom(sources, 0, 0);

  // One frame: the median step of picture time between frames.
  const steps = clock.slice(1).map((c, i) => c[0] - clock[i][0]).sort((a, b) => a - b);
  const frameMs = steps.length ? steps[steps.length >> 1] : 0;
  const last = clock.length ? clock[clock.length - 1][0] : 0;
  check(last >= demoEndMs, 'picture time reaches the end of the timeline', `${last} ms`);
  check(gaps.some(([from]) => from - sources[0][0] >= holdAtMs / 1000),
    `the page held up for ${holdMs} ms leaves a gap in the sound`);
  const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
  const rows = [];
  let ok = clock.length > 0 && sources.length > 0;
  for (const at of checkpointsMs) {
    const i = clock.findIndex((c) => c[0] >= at);
    if (i < 0 || !sources.length) { ok = false; rows.push(`${at}: no frame`); continue; }
    const window10 = clock.slice(i, i + 10);
    const heard = median(window10.map((c) => c[0] - played(c[1])));
    const context = median(window10.map((c) => c[0] - played(c[2])));
    // How far the sound has fallen behind the page's wall clock since the first frame.
    const slip = median(window10.map((c) => c[3] - clock[0][3] - (played(c[1]) - played(clock[0][1]))));
    if (Math.abs(heard) > frameMs) ok = false;
    rows.push(`${at}: ${heard.toFixed(1)} (mixed ${context.toFixed(1)}, sound behind the wall clock ${slip.toFixed(1)})`);
  }
  check(ok, 'picture time follows the played sound within one frame',
    `frame ${frameMs} ms; picture minus played time, ms, median of 10 frames at ${rows.join(', ')}`);
}

// The sound's played position, ms, at a time on the audio clock, from the buffers as they were
// scheduled from index first on, the first of them starting the sound at picture time fromMs: a
// gap between two of them counts as sound standing still.
function playedFrom(sources, first, fromMs) {
  const own = sources.slice(first);
  const ends = [];
  for (const [, length] of own) ends.push((ends.length ? ends[ends.length - 1] : 0) + length);
  return (t) => {
    let lo = 0;
    let hi = own.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (own[mid][0] <= t) lo = mid + 1;
      else hi = mid;
    }
    if (lo === 0) return fromMs + (t - own[0][0]) * 1000;
    const [start, length] = own[lo - 1];
    return fromMs + (ends[lo - 1] - length + Math.min(t - start, length)) * 1000;
  };
}

// Offline mode, seeking from the page's frame hook: every scene is entered a little after its
// start, last scene first, then the first five again forwards (each entered a second time), and
// every frame after each seek is compared with the Linux offline frame of its time where no
// rand() value reaches it.
async function seekOfflineTest(browser, base, { freeTimes, timeline, native }) {
  const rows = timeline.lines.filter((l) => l[0] === 'row').map((l) => Number(l[2]));
  const targets = [];
  for (let r = 0; r + 1 < rows.length; r++) {
    const into = Math.ceil((rows[r] + seekIntoMs) / stepMs) * stepMs;
    targets.push(Math.min(into, Math.floor((rows[r + 1] - 1) / stepMs) * stepMs));
  }
  const plan = [...targets.slice().reverse(), ...targets.slice(0, 5)];
  const page = await openPage(browser, base + 'index.html?offline');
  await waitState(page, ['ready', 'failed'], 120000);
  await page.evaluate((plan, frames) => {
    let next = 0;
    let left = frames;
    demo.seeks = [];
    demo.afterFrame = (time) => {
      if (--left > 0) return;
      if (next === plan.length) {
        Module._web_key(27); // Escape
        return;
      }
      demo.seeks.push([demo.frames.length, plan[next]]);
      Module._web_seek(plan[next++]);
      left = frames;
    };
  }, plan, seekPlayFrames);
  await page.click('#play');
  await waitState(page, ['ended', 'failed'], 300000);
  const { frames, seeks } = await page.evaluate(() => ({ frames: demo.frames, seeks: demo.seeks }));
  await page.close();
  const { hashes } = await native;
  // The frame after a seek shows its target; the frames after it follow 40 ms apart.
  const landed = seeks.filter(([at, target]) => frames[at] && frames[at][0] === target).length;
  let compared = 0;
  let expected = 0;
  const differing = [];
  for (const [at] of seeks) {
    for (const [time, hash] of frames.slice(at, at + seekPlayFrames)) {
      if (!freeTimes.has(time)) continue;
      expected++;
      if (!hashes.has(time)) continue;
      compared++;
      if (hashes.get(time) !== hash) differing.push(time);
    }
  }
  check(seeks.length === plan.length && landed === plan.length,
    'offline mode: each seek\'s next frame shows the time sought', `${landed} of ${plan.length} seeks (${rows.length - 1} scenes)`);
  check(expected >= plan.length && compared === expected && differing.length === 0,
    'offline mode: the frames after each seek equal the Linux offline frames of their time',
    `${compared} of ${expected} rand-free frames after ${seeks.length} seeks compared, ${differing.length} differ` +
    (differing.length ? ` (first at ${differing[0]} ms)` : ''));
}

// Real time: #t=, the keys and the control bar, with sound.
async function seekRealtimeTest(browser, base, { timeline }) {
  const rows = timeline.lines.filter((l) => l[0] === 'row').map((l) => Number(l[2]));
  const page = await openPage(browser, base + `index.html#t=${seekStartMs}`);
  await waitState(page, ['ready', 'failed'], 120000);
  await page.click('#play');
  const now = () => page.evaluate(() => Module._web_curtime());
  const reach = (at) => page.waitForFunction((t) => Module._web_curtime() >= t, { timeout: 30000, polling: 20 }, at);
  const settle = (ms) => new Promise((r) => setTimeout(r, ms));
  // Each key's seek: the picture time it went to (the program's own after the key), checked later.
  const seeks = [];
  const press = async (key, name) => {
    await page.keyboard.press(key);
    seeks.push([name, await page.evaluate(() => demo.drops.length && demo.drops[demo.drops.length - 1][2])]);
  };
  await reach(seekStartMs + 1500);
  const before = await now();
  await press('ArrowRight', 'Right');
  await settle(1500);
  const rightTo = seeks[0][1];
  await press('PageDown', 'Page Down');
  await settle(1500);
  const nextStart = rows.find((t) => t > rightTo);
  // Pause: the picture holds and the sink falls silent; resume goes on from the held time.
  await page.keyboard.press(' ');
  await settle(300);
  const held = await now();
  const silence = await soundAtSink(sinkOf(current()));
  const stillHeld = await now();
  const pausedLabel = await page.$eval('#toggle', (e) => e.textContent);
  await page.keyboard.press(' ');
  await settle(1500);
  const resumed = await now();
  await press('Home', 'Home');
  await settle(1500);
  // The control bar: shown by a pointer move, faded while playing untouched, reached by Tab.
  await page.mouse.move(400, 300);
  await page.mouse.move(420, 310);
  const shown = await page.$eval('#controls', (e) => getComputedStyle(e).opacity);
  await page.screenshot({ path: path.join(work, `${current()}-page-controls.png`) });
  await settle(idleMs + 800);
  const faded = await page.evaluate(() => [document.body.classList.contains('idle'), getComputedStyle(document.getElementById('controls')).opacity]);
  await page.keyboard.press('Tab');
  await settle(100);
  const focus = await page.evaluate(() => {
    const e = document.activeElement;
    return { id: e && e.id, visible: !!e && e.matches(':focus-visible') && getComputedStyle(e).outlineStyle !== 'none',
      idle: document.body.classList.contains('idle') };
  });
  // A click at the middle of the seek bar goes to about the middle of the demo.
  const box = await page.$eval('#seekbar', (e) => { const b = e.getBoundingClientRect(); return [b.x, b.y, b.width, b.height]; });
  await page.mouse.click(box[0] + box[2] / 2, box[1] + box[3] / 2);
  await settle(1500);
  const clicked = await page.evaluate(() => demo.drops[demo.drops.length - 1][2]);
  await page.click('#link');
  await settle(300);
  const link = await page.evaluate(() => ({ url: demo.link, notice: document.getElementById('notice').textContent,
    time: Module._web_curtime(), marks: document.querySelectorAll('#marks span').length }));
  await settle(1000);
  const { clock, sources, drops, keyToFrame } = await page.evaluate(() =>
    ({ clock: demo.clock, sources: demo.sources, drops: demo.drops, keyToFrame: demo.keyToFrame }));
  await page.keyboard.press('Escape');
  await waitState(page, ['ended', 'failed'], 10000).catch(() => {});
  await page.close();

  const steps = clock.slice(1).map((c, i) => c[0] - clock[i][0]).filter((d) => d > 0).sort((a, b) => a - b);
  const frameMs = steps.length ? steps[steps.length >> 1] : 0;
  const latency = keyToFrame.slice().sort((a, b) => a - b);
  console.log(`[${current()}] key to the end of the first frame at the new time, ms: ` +
    `${latency.map((v) => v.toFixed(1)).join(', ')} (median ${latency.length ? latency[latency.length >> 1].toFixed(1) : '-'}, frame ${frameMs} ms)`);
  const first = clock.length ? clock[0][0] : -1;
  check(first >= seekStartMs && first <= seekStartMs + frameMs, `#t=${seekStartMs} starts the demo at that picture time`,
    `first frame at ${first} ms (frame ${frameMs} ms)`);
  // The key reaches the page a few frames after the test read the time.
  check(rightTo - before >= 5000 && rightTo - before <= 5000 + keyLatencyMs, 'Right goes 5 s forward',
    `read ${before} ms before the key, to ${rightTo} ms`);
  check(seeks[1][1] === nextStart, 'Page Down goes to the next scene\'s start', `to ${seeks[1][1]} ms, the next scene at ${nextStart} ms`);
  check(held === stillHeld && silence.peak <= silencePeak && pausedLabel === 'Play',
    'Space pauses: the picture holds, the sound at the sink falls silent, the bar offers Play',
    `${held} ms, then ${stillHeld} ms after listening ${listenMs} ms; peak ${silence.peak} (silence up to ${silencePeak}); "${pausedLabel}"`);
  check(resumed > held && resumed < held + 2500, 'Space again resumes from the held time', `${held} ms, 1.5 s later ${resumed} ms`);
  check(seeks[2][1] === 0, 'Home goes to the beginning', `to ${seeks[2][1]} ms`);
  // After every drop of the queued sound (the #t= start, each seek, the pause and the resume),
  // the picture follows the sound played from the drop's picture time within one frame.
  const rowsOut = [];
  let followed = 0;
  let ok = clock.length > 0;
  for (let d = 0; d < drops.length; d++) {
    const [, index, fromMs] = drops[d];
    const end = d + 1 < drops.length ? drops[d + 1][0] : Infinity;
    if (index >= sources.length || sources[index][0] >= end) continue; // paused: no sound after it
    const played = playedFrom(sources, index, fromMs);
    const after = clock.filter((c) => c[2] >= sources[index][0] + 0.3 && c[2] < end).slice(0, 10);
    if (after.length < 5) continue;
    const off = after.map((c) => c[0] - played(c[1])).sort((a, b) => a - b)[after.length >> 1];
    followed++;
    if (Math.abs(off) > frameMs) ok = false;
    rowsOut.push(`${fromMs}: ${off.toFixed(1)}`);
  }
  check(ok && followed >= 5, 'after #t=, each seek and the resume, picture time follows the played sound within one frame',
    `frame ${frameMs} ms; picture minus played time, ms, median of 10 frames, after the drop at ${rowsOut.join(', ')}`);
  check(shown === '1' && faded[0] && faded[1] === '0', 'the control bar shows on a pointer move and fades while the demo plays',
    `opacity ${shown}, after ${idleMs / 1000} s untouched ${faded[1]}`);
  check(focus.id === 'toggle' && focus.visible && !focus.idle, 'Tab reaches the bar\'s first button with its focus shown',
    `focus on #${focus.id}, ${focus.visible ? 'outlined' : 'no outline'}, bar ${focus.idle ? 'faded' : 'shown'}`);
  check(Math.abs(clicked - demoEndMs / 2) <= demoEndMs * 0.05, 'a click on the middle of the seek bar goes to the middle of the demo',
    `${clicked} ms of ${demoEndMs}`);
  const linkTime = Number((/#t=(\d+)$/.exec(link.url || '') || [])[1]);
  check(link.url && Math.abs(linkTime - link.time) <= 1000 && link.notice.includes(link.url) && link.marks === rows.length - 1,
    'the bar copies a link to the moment and marks every scene\'s start',
    `${link.url}; "${link.notice}"; ${link.marks} marks for ${rows.length - 1} scenes`);
}

async function escapeTest(browser, base) {
  const page = await openPage(browser, base + 'index.html');
  await waitState(page, ['ready', 'failed'], 120000);
  await page.click('#play');
  await page.waitForFunction(() => window.Module && Module._web_curtime() >= 1000, { timeout: 30000, polling: 50 });
  await page.keyboard.press('Escape');
  const state = await waitState(page, ['ended', 'failed'], 10000).catch(() => 'timeout');
  const time = await page.evaluate(() => Module._web_curtime());
  await page.close();
  check(state === 'ended' && time < 10000, 'Escape ends the demo', `${state} at ${time} ms`);
}

async function errorTest(browser, name, alter, expected) {
  const dir = variant(name, alter);
  const server = await serve(dir);
  try {
    const page = await openPage(browser, server.url + 'index.html');
    const state = await waitState(page, ['ready', 'failed'], 120000).catch(() => 'timeout');
    const text = await page.$eval('#status', (e) => e.textContent);
    const visible = await page.$eval('#panel', (e) => getComputedStyle(e).display !== 'none');
    await page.screenshot({ path: path.join(work, `${current()}-page-${name}.png`) });
    await page.close();
    check(state === 'failed' && text === expected && visible, `${name}: the page shows "${expected}"`, `${state}: ${text}`);
  } finally {
    server.stop();
  }
}

// In the page before its scripts: audio contexts are suspended, and resume() rejects (how
// 'reject') or never settles ('hang'), as a browser's autoplay policy or a missing output can
// leave them.
function blockSound(how) {
  const Context = window.AudioContext;
  window.AudioContext = class extends Context {
    constructor(...args) {
      super(...args);
      super.suspend();
    }
    resume() {
      if (how === 'reject') return Promise.reject(new DOMException('Blocked by the test.', 'NotAllowedError'));
      return new Promise(() => {});
    }
  };
}

// Ways the sound fails to start, and the reason the page must give. Without a sound server
// Firefox leaves resume() pending; Chromium plays to a silent output of its own instead.
const notStarted = `the audio context did not start within ${soundStartBoundMs / 1000} s`;
const noSoundCases = [
  { name: 'resume() rejects', stub: 'reject', reason: 'Blocked by the test' },
  { name: 'resume() never settles', stub: 'hang', reason: notStarted },
  { name: 'no sound server', browsers: ['firefox'], env: { PULSE_SERVER: 'unix:/nonexistent/vkr-web-sound' }, reason: notStarted },
];

// Play with sound that cannot start: the page says so in one line, plays without queueing any
// sound, and its picture time is the page's clock from Play within a frame, in every frame.
async function noSoundTest(browser, base, { name, stub, reason }) {
  const page = await (stub ? openPage(browser, base + 'index.html', blockSound, stub) : openPage(browser, base + 'index.html'));
  await waitState(page, ['ready', 'failed'], 120000);
  await page.click('#play');
  const reached = await page.waitForFunction((t) => window.Module && Module._web_curtime() >= t,
    { timeout: soundStartBoundMs + noSoundPlayMs + 30000, polling: 50 }, noSoundPlayMs).then(() => true, () => false);
  const seen = await page.evaluate(() => {
    const notice = document.getElementById('notice');
    return { text: notice.textContent, shown: notice.checkVisibility(), clock: demo.clock, playAt: demo.playAt,
      sources: demo.sources.length };
  });
  await page.screenshot({ path: path.join(work, `${current()}-page-no-sound-${name.replace(/\W+/g, '-')}.png`) });
  await page.keyboard.press('Escape');
  await waitState(page, ['ended', 'failed'], 10000).catch(() => {});
  await page.close();
  const expected = `Sound could not start: ${reason}. Playing without sound.`;
  check(seen.shown && seen.text === expected, `${name}: the page says "${expected}"`,
    `${seen.shown ? 'shown' : 'not shown'}: ${seen.text}`);
  const steps = seen.clock.slice(1).map((c, i) => c[0] - seen.clock[i][0]).sort((a, b) => a - b);
  const frameMs = steps.length ? steps[steps.length >> 1] : 0;
  const off = seen.clock.map(([time, , , at]) => time - (at - seen.playAt));
  const worst = off.reduce((w, d) => (Math.abs(d) > Math.abs(w) ? d : w), 0);
  const last = seen.clock.length ? seen.clock[seen.clock.length - 1][0] : 0;
  check(reached && seen.clock.length > 1 && Math.abs(worst) <= frameMs && seen.sources === 0,
    `${name}: the demo plays without sound on the page's clock from Play`,
    `${seen.clock.length} frames to ${last} ms, picture time minus the time since Play at worst ${worst.toFixed(1)} ms ` +
    `(frame ${frameMs} ms); ${seen.sources} sound buffers queued`);
}

const only = process.env.VKR_WEB_TESTS ? process.env.VKR_WEB_TESTS.split(',') : ['errors', 'escape', 'nosound', 'offline', 'realtime', 'seek'];
const chosen = process.env.VKR_WEB_BROWSERS ? process.env.VKR_WEB_BROWSERS.split(',') : Object.keys(browsers);
const server = await serve(site);
try {
  const reference = only.includes('offline') || only.includes('seek') ? await offlineReference() : null;
  // The native program's own line for a missing picture.
  const missing = 'helsinki.png';
  const nativeMissing = only.includes('errors') ?
    (await nativeFrames(path.join(variant('native-missing', (d) => fs.unlinkSync(path.join(d, missing))), 'data'))).error :
    null;
  // Each browser plays to a null sink of its own, so that what reaches a sink is that browser's.
  if (process.env.PULSE_SERVER) {
    for (const name of chosen) await run('pactl', ['load-module', 'module-null-sink', `sink_name=${sinkOf(name)}`]);
  }
  // One browser after the other: the real-time tests played at the same time slowed the sound
  // server enough on a loaded machine that a page held up left no gap in the sound.
  for (const name of chosen) {
    testing = name;
    let browser = null;
    try {
      if (!browsers[name]) throw new Error(`no browser named ${name}`);
      const env = { ...process.env, PULSE_SINK: sinkOf(name) };
      browser = await browsers[name](env);
      console.log(`[${name}] ${await browser.version()}`);
      if (only.includes('errors')) {
        await errorTest(browser, 'missing-picture', (d) => fs.unlinkSync(path.join(d, missing)),
          nativeMissing || `Couldn't load data/${missing}`);
        await errorTest(browser, 'broken-soundtrack', (d) => {
          fs.unlinkSync(path.join(d, 'morvane.mp3'));
          fs.writeFileSync(path.join(d, 'morvane.mp3'), Buffer.alloc(100000, 0x55));
        }, "Couldn't open MP3 file data/morvane.mp3");
      }
      if (only.includes('escape')) await escapeTest(browser, server.url);
      if (only.includes('nosound')) {
        for (const c of noSoundCases.filter((c) => !c.browsers || c.browsers.includes(name))) {
          if (!c.env) {
            await noSoundTest(browser, server.url, c);
            continue;
          }
          const other = await browsers[name]({ ...env, ...c.env });
          try {
            await noSoundTest(other, server.url, c);
          } finally {
            await other.close();
          }
        }
      }
      if (only.includes('offline')) await offlineTest(browser, server.url, reference);
      if (only.includes('realtime')) await realtimeTest(browser, server.url);
      if (only.includes('seek')) {
        await seekOfflineTest(browser, server.url, reference);
        await seekRealtimeTest(browser, server.url, reference);
      }
    } catch (e) {
      check(false, 'the tests ran to their end', String(e && e.stack || e));
    } finally {
      if (browser) await browser.close();
    }
  }
  testing = '';
} catch (e) {
  check(false, 'the tests ran to their end', String(e && e.stack || e));
} finally {
  server.stop();
}
let passed = 0;
let failed = 0;
for (const [name, r] of results) {
  console.log(`${name || 'without a browser'}: ${r.passed} passed, ${r.failed} failed`);
  passed += r.passed;
  failed += r.failed;
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
