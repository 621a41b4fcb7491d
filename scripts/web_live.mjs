#!/usr/bin/env -S node --experimental-websocket
// The live page of the browser build, driven in headless Chromium over the DevTools protocol.
//
//   web_live.mjs check SITE [--port N]
//       serves SITE on 127.0.0.1 and checks the page a viewer watches: it loads with no console
//       errors, shows the intro, a click starts the show with its music and the demo clock
//       follows the music, the picture moves, F toggles full screen, a hidden tab's music goes
//       on and its picture catches up, Space records a mark that the end card lists, Escape
//       ends the show; a missing picture, music that does not decode, a browser without
//       WebAssembly or SIMD and a refused sound output each show their error on the page.
//       One line per step; exit status 1 on the first failure.
//   web_live.mjs measure SITE [--seconds N] [--port N]
//       plays the show (all of it, or N seconds) after a click and prints the page's own frame
//       times per block and the browser's CPU share while it played.
import {spawn, execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {setTimeout as sleep} from 'node:timers/promises';

const mimeTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.css': 'text/css', '.png': 'image/png', '.mp3': 'audio/mpeg',
  '.avi': 'video/x-msvideo', '.asc': 'text/plain', '.txt': 'text/plain',
  '.json': 'application/json',
};

// One frame of the show at 60 Hz has 16.7 ms.
const frameBudgetMs = 16.7;

class Failure extends Error {}

function fail(reason) {
  throw new Failure(reason);
}

// SITE over http on 127.0.0.1; `server.data` is the folder served as /data/, so that one run
// can swap in another data tree.
async function serve(site, port) {
  const server = {data: path.join(site, 'data')};
  server.http = http.createServer((request, response) => {
    let name = request.url;
    let file = null;
    let body = null;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
      file = name.startsWith('/data/') ? path.join(server.data, name.slice('/data/'.length))
        : path.join(site, name === '/' ? 'index.html' : name);
      if (!name.split('/').includes('..')) body = fs.readFileSync(file);
    } catch {
      // a malformed address or a file that is not there: 404
    }
    // Cross-origin isolation gives the page's clock its finest resolution, as web_page.py does.
    const headers = {'Cross-Origin-Opener-Policy': 'same-origin', 'Cache-Control': 'no-store',
      'Cross-Origin-Embedder-Policy': 'require-corp'};
    if (body === null) {
      response.writeHead(404, {...headers, 'Content-Type': 'text/plain'});
      response.end(`${name}: not found\n`);
      return;
    }
    headers['Content-Type'] = mimeTypes[path.extname(file)] ?? 'application/octet-stream';
    response.writeHead(200, headers);
    response.end(body);
  });
  await new Promise((resolve, reject) => {
    server.http.once('error', reject);
    server.http.listen(port, '127.0.0.1', resolve);
  });
  server.origin = `http://127.0.0.1:${server.http.address().port}`;
  return server;
}

// Headless Chromium with a DevTools port of its own choosing, read from its profile folder.
async function launchChromium() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvek-live-'));
  const args = ['--headless', '--remote-debugging-port=0', `--user-data-dir=${profile}`,
    '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--window-size=1024,768',
    // Silent on a desktop too. The music still runs through the audio output; with no sound
    // server at all Chromium falls back to a stream of its own that keeps real time.
    '--mute-audio', 'about:blank'];
  if (process.getuid() === 0) args.unshift('--no-sandbox');  // its sandbox refuses root
  const child = spawn('chromium', args, {stdio: ['ignore', 'ignore', 'pipe'], detached: true});
  let log = '';
  child.stderr.on('data', (chunk) => { log = (log + chunk).slice(-4000); });
  const browser = {child, profile};
  const portFile = path.join(profile, 'DevToolsActivePort');
  const written = () => fs.existsSync(portFile) && fs.readFileSync(portFile, 'utf8').includes('\n');
  for (let waited = 0; !written(); waited += 50) {
    if (child.exitCode !== null || waited > 20000) {
      await closeChromium(browser);
      fail(`Chromium did not start: ${log.trim().split('\n').pop() ?? ''}`);
    }
    await sleep(50);
  }
  const [port, socketPath] = fs.readFileSync(portFile, 'utf8').trim().split('\n');
  try {
    browser.cdp = await connect(`ws://127.0.0.1:${port}${socketPath}`);
  } catch (error) {
    await closeChromium(browser);
    throw error;
  }
  return browser;
}

// Ends the browser's whole process group, then removes its profile.
async function closeChromium(browser) {
  browser.cdp?.close();
  const exited = new Promise((resolve) => browser.child.once('exit', resolve));
  if (browser.child.exitCode === null && browser.child.signalCode === null) {
    process.kill(-browser.child.pid, 'SIGTERM');
    if (await Promise.race([exited.then(() => true), sleep(5000).then(() => false)]) === false) {
      process.kill(-browser.child.pid, 'SIGKILL');
      await exited;
    }
  }
  fs.rmSync(browser.profile, {recursive: true, force: true, maxRetries: 3});
}

// A DevTools protocol connection: send() answers with the command's result, listen() hears
// every event (with the session it belongs to).
async function connect(url) {
  const socket = new WebSocket(url);
  await new Promise((resolve, reject) => {
    socket.onopen = resolve;
    socket.onerror = () => reject(new Failure(`cannot reach Chromium's DevTools at ${url}`));
  });
  const pending = new Map();
  const listeners = [];
  let next = 1;
  socket.onmessage = (event) => {
    const message = JSON.parse(event.data);
    const call = pending.get(message.id);
    if (call === undefined) {
      for (const listener of listeners) listener(message);
      return;
    }
    pending.delete(message.id);
    if (message.error) call.reject(new Failure(`${call.method}: ${message.error.message}`));
    else call.resolve(message.result);
  };
  socket.onclose = () => {
    for (const call of pending.values()) call.reject(new Failure('Chromium closed the connection'));
  };
  return {
    send: (method, params = {}, sessionId = undefined) => new Promise((resolve, reject) => {
      const id = next++;
      pending.set(id, {method, resolve, reject});
      socket.send(JSON.stringify({id, method, params, sessionId}));
    }),
    listen: (listener) => listeners.push(listener),
    close: () => socket.close(),
  };
}

// A new tab, with everything it reports as an error collected in `page.errors`.
async function openPage(cdp) {
  const {targetId} = await cdp.send('Target.createTarget', {url: 'about:blank'});
  const {sessionId} = await cdp.send('Target.attachToTarget', {targetId, flatten: true});
  const page = {targetId, errors: [],
    send: (method, params) => cdp.send(method, params, sessionId)};
  cdp.listen((message) => {
    if (message.sessionId !== sessionId) return;
    const error = pageError(message);
    if (error !== null) page.errors.push(error);
  });
  await Promise.all(['Runtime.enable', 'Log.enable', 'Page.enable'].map((m) => page.send(m)));
  await page.send('Emulation.setFocusEmulationEnabled', {enabled: true});
  return page;
}

// The text of a console error, an uncaught exception or an error the browser logs; else null.
// The browser's own request for a site icon is not the page's.
function pageError({method, params}) {
  if (method === 'Runtime.consoleAPICalled' && params.type === 'error') {
    return 'console.error: ' + params.args.map((a) => a.value ?? a.description ?? a.type).join(' ');
  }
  if (method === 'Runtime.exceptionThrown') {
    const details = params.exceptionDetails;
    const text = (details.exception?.description ?? details.text).split('\n')[0];
    return `uncaught: ${text} (${details.url ?? 'page'}:${details.lineNumber + 1})`;
  }
  if (method === 'Log.entryAdded' && params.entry.level === 'error' &&
    !params.entry.url?.endsWith('/favicon.ico')) {
    return `browser: ${params.entry.text}${params.entry.url ? ' (' + params.entry.url + ')' : ''}`;
  }
  return null;
}

// The value of a JavaScript expression in the page (awaited when it is a promise).
async function evaluate(page, expression) {
  const result = await page.send('Runtime.evaluate',
    {expression, returnByValue: true, awaitPromise: true});
  if (result.exceptionDetails) {
    const details = result.exceptionDetails;
    const reason = details.exception?.description ?? details.text;
    fail(`the page could not evaluate ${expression}: ${reason}`);
  }
  return result.result.value;
}

// Polls an expression every `interval` ms until it gives a truthy value, which it returns.
async function waitFor(page, expression, seconds, what, interval = 50) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const value = await evaluate(page, expression);
    if (value) return value;
    if (Date.now() > deadline) {
      const state = await evaluate(page, 'window.tolvek?.state');
      fail(`${what} within ${seconds} s (tolvek.state is ${JSON.stringify(state)})`);
    }
    await sleep(interval);
  }
}

const stateIs = (...states) =>
  `window.tolvek && ${JSON.stringify(states)}.includes(tolvek.state) && tolvek.state`;

async function loadPage(page, url) {
  await page.send('Page.navigate', {url});
  const loaded = `location.href === ${JSON.stringify(url)} && document.readyState === 'complete'`;
  await waitFor(page, loaded, 60, 'the page did not load');
  if (!await evaluate(page, 'typeof window.tolvek === "object"')) {
    fail('the page has no window.tolvek');
  }
  return waitFor(page, stateIs('ready', 'error', 'ended'), 60, 'the page did not reach \'ready\'');
}

async function click(page) {
  const [x, y] = await evaluate(page, `(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    return [box.x + box.width / 2, box.y + box.height / 2];
  })()`);
  for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased']) {
    await page.send('Input.dispatchMouseEvent', {type, x, y, button: 'left', clickCount: 1});
  }
}

const keys = {
  F: {key: 'f', code: 'KeyF', windowsVirtualKeyCode: 70, text: 'f'},
  Space: {key: ' ', code: 'Space', windowsVirtualKeyCode: 32, text: ' '},
  Escape: {key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27},
};

async function press(page, name) {
  await page.send('Input.dispatchKeyEvent', {type: 'keyDown', ...keys[name]});
  await page.send('Input.dispatchKeyEvent', {type: 'keyUp', ...keys[name], text: undefined});
}

// Clicks on the intro and waits for the show to play with its music.
async function startShow(page) {
  await click(page);
  await waitFor(page, stateIs('playing', 'error', 'ended'), 10, 'the click did not start the show');
  const state = await evaluate(page, 'tolvek.state');
  if (state !== 'playing') {
    fail(`after the click tolvek.state is '${state}': ${await errorText(page)}`);
  }
}

const errorText = (page) => evaluate(page, 'document.getElementById("error")?.textContent');

// The demo time and the time of the music heard, read at one moment.
const clockReading = (page) =>
  evaluate(page, '({demo: tolvek.demoTime(), audio: tolvek.audioTime()})');

// A hash of the canvas's pixels.
const canvasHash = (page) => evaluate(page, `(() => {
  const canvas = document.getElementById('screen');
  const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const words = new Uint32Array(pixels.buffer);
  let hash = 2166136261;
  for (let i = 0; i < words.length; i++) hash = Math.imul(hash ^ words[i], 16777619);
  return hash >>> 0;
})()`);

const visible = (selector) => `(() => {
  const node = document.querySelector(${JSON.stringify(selector)});
  return node !== null && !node.hidden && getComputedStyle(node).display !== 'none';
})()`;

function say(line) {
  console.log(`web_live: ${line}`);
}

// Runs one step; the page must have reported no error by its end. A failure names the step
// and the first error the page reported, which often tells why.
async function step(page, name, body) {
  let line;
  try {
    line = await body();
  } catch (error) {
    if (!(error instanceof Failure)) throw error;
    const reported = page.errors.length > 0 ? `; the page reported: ${page.errors[0]}` : '';
    fail(`${name}: ${error.message}${reported}`);
  }
  if (page.errors.length > 0) fail(`${name}: the page reported an error: ${page.errors[0]}`);
  say(`${name}: ${line}`);
}

async function checkStart(page, origin) {
  await step(page, 'load', async () => {
    const state = await loadPage(page, `${origin}/index.html`);
    if (state !== 'ready') fail(`the page is '${state}', not 'ready': ${await errorText(page)}`);
    if (!await evaluate(page, visible('#start'))) fail('the intro shows no #start overlay');
    const timing = await evaluate(page, 'tolvek.timing');
    const intro = `intro picture ${timing.intro.toFixed(0)} ms after the request ` +
      '(goal under 2000 ms)';
    const ready = timing.ready === undefined ? '' : `, ready at ${timing.ready.toFixed(0)} ms`;
    return `no console errors; ${intro}${ready}`;
  });
  await step(page, 'start', async () => {
    const before = await evaluate(page, 'tolvek.audioState()');
    if (before === 'running') fail('the audio context runs before the click');
    await startShow(page);
    await waitFor(page, 'tolvek.audioState() === "running"', 5,
      'the audio context did not run after the click');
    // A sound server may take a moment to open its stream; the clocks start with the music.
    await waitFor(page, 'typeof tolvek.timing.firstFrame === "number" && tolvek.audioTime() > 0', 5,
      'no frame and no music followed the click');
    const timing = await evaluate(page, 'tolvek.timing');
    const readings = [await clockReading(page)];
    await sleep(1000);
    readings.push(await clockReading(page));
    checkClock(readings);
    const [a, b] = readings;
    return `the audio context runs; demo time ${fmt(a.demo)} -> ${fmt(b.demo)} s, music heard ` +
      `${fmt(a.audio)} -> ${fmt(b.audio)} s; first frame ` +
      `${(timing.firstFrame - timing.click).toFixed(1)} ms after the click (goal under 100 ms)`;
  });
}

const fmt = (seconds) => seconds.toFixed(3);

// Two readings about a second apart: both clocks advance, and together.
function checkClock(readings) {
  for (const {demo, audio} of readings) {
    if (typeof demo !== 'number' || typeof audio !== 'number') {
      fail(`demo time ${demo} and music time ${audio} are not both numbers while playing`);
    }
    if (Math.abs(demo - audio) > 0.1) {
      fail(`demo time ${fmt(demo)} s is more than 0.1 s from the music heard, ${fmt(audio)} s`);
    }
  }
  const [a, b] = readings;
  for (const [clock, name] of [['audio', 'the music heard'], ['demo', 'the demo time']]) {
    if (b[clock] - a[clock] < 0.5) {
      fail(`${name} went from ${fmt(a[clock])} to ${fmt(b[clock])} s in 1 s`);
    }
  }
}

async function checkPicture(page) {
  await step(page, 'picture', async () => {
    const first = await canvasHash(page);
    for (let tries = 0; tries < 50; tries++) {
      await sleep(100);
      const now = await canvasHash(page);
      if (now !== first) return `the canvas changed within ${(tries + 1) * 100} ms`;
    }
    fail('the canvas did not change in 5 s of playing');
  });
}

// F takes the page to the browser's full screen and back.
async function checkFullscreen(page) {
  await step(page, 'full screen', async () => {
    const fullscreen = 'document.fullscreenElement?.id ?? null';
    await press(page, 'F');
    const on = await waitFor(page, fullscreen, 2, 'F did not take the page to full screen');
    await press(page, 'F');
    await waitFor(page, `${fullscreen} === null`, 2, 'F again did not leave full screen');
    return `F shows #${on} on the whole screen, F again leaves it`;
  });
}

// Another tab in front hides the page: its frames stop while the music goes on, and when it is
// shown again the picture catches up with the music at once.
async function checkHiddenTab(cdp, page) {
  await step(page, 'hidden tab', async () => {
    // The page keeps its focus under emulation even behind another tab.
    await page.send('Emulation.setFocusEmulationEnabled', {enabled: false});
    const {targetId} = await cdp.send('Target.createTarget', {url: 'about:blank'});
    await waitFor(page, 'document.visibilityState === "hidden"', 5, 'the page was not hidden');
    const hidden = await clockReading(page);
    await sleep(2000);
    const later = await clockReading(page);
    if (later.audio - hidden.audio < 1.5) {
      fail(`the music went from ${fmt(hidden.audio)} to ${fmt(later.audio)} s in 2 s hidden`);
    }
    await cdp.send('Target.activateTarget', {targetId: page.targetId});
    await cdp.send('Target.closeTarget', {targetId});
    await page.send('Emulation.setFocusEmulationEnabled', {enabled: true});
    await waitFor(page, 'document.visibilityState === "visible"', 5, 'the page was not shown');
    await sleep(300);
    const shown = await clockReading(page);
    if (!(Math.abs(shown.demo - shown.audio) <= 0.1) || shown.demo < later.audio) {
      fail(`shown again, demo time ${fmt(shown.demo)} s did not catch up with the music heard, ` +
        `${fmt(shown.audio)} s`);
    }
    return `hidden at ${fmt(hidden.demo)} s with the music going on to ${fmt(later.audio)} s; ` +
      `shown again, demo time ${fmt(shown.demo)} s with the music at ${fmt(shown.audio)} s`;
  });
}

async function checkMarkAndEnd(page) {
  await step(page, 'mark and end', async () => {
    const before = (await clockReading(page)).demo;
    await press(page, 'Space');
    await sleep(200);  // a mark is taken by the next frame
    const after = (await clockReading(page)).demo;
    await press(page, 'Escape');
    await waitFor(page, stateIs('ended', 'error'), 5, 'Escape did not end the show');
    const ended = await evaluate(page, `({
      state: tolvek.state, card: ${visible('#end')},
      marks: [...document.querySelectorAll('#marks li')].map((li) => li.textContent),
      download: document.querySelector('a#download')?.getAttribute('download'),
      again: document.querySelector('button#again')?.textContent,
    })`);
    if (ended.state !== 'ended') fail(`after Escape tolvek.state is '${ended.state}'`);
    if (!ended.card) fail('after Escape the end card #end is not shown');
    if (ended.marks.length !== 1) fail(`the end card lists ${ended.marks.length} marks, not 1`);
    const mark = markTime(ended.marks[0], before, after);
    if (ended.download !== 'tvtimer.txt') fail(`a#download saves as ${ended.download}`);
    if (!/watch again/i.test(ended.again ?? '')) fail(`button#again says ${ended.again}`);
    const saved = await evaluate(page,
      'fetch(document.querySelector("a#download").href).then((r) => r.text())');
    if (!numbersIn(saved).some((n) => Math.abs(n - mark) < 0.01)) {
      fail(`tvtimer.txt does not hold the mark ${mark}: ${JSON.stringify(saved.slice(0, 200))}`);
    }
    return `Space at ${fmt(before)}..${fmt(after)} s gave the mark "${ended.marks[0]}"; Escape ` +
      'ended the show; the end card lists it, tvtimer.txt holds it';
  });
}

const numbersIn = (text) => (text.match(/-?\d+(\.\d+)?/g) ?? []).map(Number);

// The mark's time, which must lie between the demo times read around the key (give or take
// the rounding of the time as listed).
function markTime(text, before, after) {
  const match = /^\s*(\d+(?:\.(\d+))?)/.exec(text);
  if (match === null) fail(`the mark "${text}" does not start with its time in seconds`);
  const time = Number(match[1]);
  const rounding = 0.5 * 10 ** -(match[2]?.length ?? 0);
  if (time < before - rounding || time > after + rounding) {
    fail(`the mark "${text}" is not between ${fmt(before)} and ${fmt(after)} s`);
  }
  return time;
}

// What must stop the page with its error: a data tree with one file missing or damaged (at
// start-up, or after the click for music the browser cannot decode), and browsers without what
// the show needs, made by a script that runs before the page's own. The page must say what
// happened (`says`) and what to do, with no console error but the failed request for a removed
// file.
const errorCases = [
  {name: 'missing picture', file: 'images/introscreen.png', bytes: null, says: 'introscreen.png'},
  {
    name: 'music that does not decode',
    file: 'music/final.mp3',
    // A tag header passes the start-up check; nothing after it is MPEG audio.
    bytes: Buffer.concat([Buffer.from('ID3\x04\0\0\0\0\0\0', 'latin1'), Buffer.alloc(5000)]),
    says: 'final.mp3',
  },
  {name: 'no WebAssembly', script: 'delete window.WebAssembly', says: 'WebAssembly'},
  {name: 'no SIMD', script: 'WebAssembly.validate = () => false', says: 'SIMD'},
  {
    name: 'sound refused',
    // A context that stays suspended, as when the browser will not let the page make sound.
    script: `window.AudioContext = class extends window.AudioContext {
      constructor(options) { super(options); super.suspend(); }
      resume() { return new Promise(() => {}); }
    };`,
    says: 'sound',
  },
];

// A copy of the site's data with the case's file removed or replaced; null for a case without.
function damagedTree(site, error) {
  if (error.file === undefined) return null;
  const tree = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvek-live-data-'));
  fs.cpSync(path.join(site, 'data'), tree, {recursive: true});
  if (error.bytes === null) fs.rmSync(path.join(tree, error.file));
  else fs.writeFileSync(path.join(tree, error.file), error.bytes);
  return tree;
}

async function checkErrorCase(cdp, server, site, error) {
  const tree = damagedTree(site, error);
  try {
    if (tree !== null) server.data = tree;
    const page = await openPage(cdp);
    if (error.script) {
      await page.send('Page.addScriptToEvaluateOnNewDocument', {source: error.script});
    }
    let state = await loadPage(page, `${server.origin}/index.html`);
    // Failures that come with the music are reported after the click.
    if (state === 'ready') {
      await click(page);
      state = await waitFor(page, stateIs('error', 'ended'), 10, `${error.name}: no error`);
    }
    const text = (await errorText(page)) ?? '';
    if (state !== 'error' || !(await evaluate(page, visible('#error')))) {
      fail(`${error.name}: tolvek.state is '${state}' and #error says ${JSON.stringify(text)}`);
    }
    if (!text.includes(error.says) || text.trim().split('\n').length < 2) {
      fail(`${error.name}: #error does not say what happened and what to do: ${text}`);
    }
    // The request for a removed file fails, and the browser logs that; nothing else may.
    const others = page.errors.filter((line) => error.bytes !== null || !line.includes(error.file));
    if (others.length > 0) fail(`${error.name}: the page reported ${others[0]}`);
    say(`${error.name}: the page shows: ${text.split('\n').filter(Boolean).join(' / ')}`);
    await cdp.send('Target.closeTarget', {targetId: page.targetId});
  } finally {
    server.data = path.join(site, 'data');
    if (tree !== null) fs.rmSync(tree, {recursive: true, force: true});
  }
}

async function check(browser, server, site) {
  const page = await openPage(browser.cdp);
  await checkStart(page, server.origin);
  await checkPicture(page);
  await checkFullscreen(page);
  await checkHiddenTab(browser.cdp, page);
  await checkMarkAndEnd(page);
  for (const error of errorCases) await checkErrorCase(browser.cdp, server, site, error);
  if (page.errors.length > 0) fail(`after the end the page reported an error: ${page.errors[0]}`);
  say('the live page passes');
}

// User and system time of every process of the browser, in clock ticks.
function browserTicks(rootPid) {
  const parents = new Map();
  const ticks = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch {
      continue;  // ended meanwhile
    }
    // After the command name in parentheses: state, parent, ... utime and stime 12th and 13th.
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parents.set(Number(entry), Number(fields[1]));
    ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
  }
  let sum = 0;
  for (const [pid, own] of ticks) {
    let ancestor = pid;
    while (ancestor > 1 && ancestor !== rootPid) ancestor = parents.get(ancestor) ?? 0;
    if (ancestor === rootPid) sum += own;
  }
  return sum;
}

// The frame-time table's rows: block, frames, median, p99, worst, name.
function frameRows(table) {
  return table.trim().split('\n').map((line) => line.trim().split(/\s+/))
    .filter((cells) => cells.length >= 5 && cells.slice(0, 5).every((c) => /^[\d.]+$/.test(c)))
    .map(([block, frames, median, p99, worst, ...name]) => ({block, frames: Number(frames),
      median: Number(median), p99: Number(p99), worst: Number(worst), name: name.join(' ')}));
}

async function measure(browser, server, seconds) {
  const page = await openPage(browser.cdp);
  const state = await loadPage(page, `${server.origin}/index.html`);
  if (state !== 'ready') fail(`the page is '${state}', not 'ready': ${await errorText(page)}`);
  await startShow(page);
  const hz = Number(execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}));
  const started = {ticks: browserTicks(browser.child.pid), at: performance.now()};
  say(`playing ${seconds === null ? 'the whole show' : seconds + ' s'}`);
  const limit = seconds ?? 600;
  // Seldom polled, so that the polling costs the page next to nothing.
  await waitFor(page, `${stateIs('ended', 'error')} || tolvek.demoTime() >= ${limit}`, limit + 30,
    'the show did not end', 500);
  const cpu = (browserTicks(browser.child.pid) - started.ticks) / hz;
  const wall = (performance.now() - started.at) / 1000;
  const ending = await evaluate(page, 'tolvek.state');
  if (ending === 'error') fail(`the show stopped: ${await errorText(page)}`);
  if (ending === 'playing') await press(page, 'Escape');
  await waitFor(page, stateIs('ended', 'error'), 10, 'the show did not end');
  const table = await evaluate(page, 'tolvek.frameTimes');
  console.log(table.trimEnd());
  const rows = frameRows(table);
  if (rows.length === 0) {
    fail('tolvek.frameTimes holds no rows of block, frames, median, p99 and worst');
  }
  for (const row of rows) {
    const over = row.worst > frameBudgetMs ? `  over the ${frameBudgetMs} ms budget` : '';
    say(`block ${row.block}: worst ${row.worst} ms, p99 ${row.p99} ms${over}`);
  }
  say(`browser CPU while playing: ${(100 * cpu / wall).toFixed(1)}% of one core ` +
    `(${cpu.toFixed(1)} s in ${wall.toFixed(1)} s)`);
  if (page.errors.length > 0) say(`the page reported: ${page.errors.join('; ')}`);
}

function parseArguments(argv) {
  const [command, site, ...rest] = argv;
  const usage = 'usage: web_live.mjs check SITE [--port N] | measure SITE [--seconds N] [--port N]';
  const options = {command, site, port: 0, seconds: null};
  if (!['check', 'measure'].includes(command) || site === undefined) fail(usage);
  for (let i = 0; i < rest.length; i += 2) {
    const value = Number(rest[i + 1]);
    if (rest[i] === '--port' && Number.isInteger(value) && value >= 0) options.port = value;
    else if (rest[i] === '--seconds' && command === 'measure' && value > 0) options.seconds = value;
    else fail(usage);
  }
  if (!fs.existsSync(path.join(site, 'index.html'))) fail(`${site}: no index.html in the site`);
  return options;
}

async function main() {
  if (typeof WebSocket === 'undefined') {
    fail(`Node.js ${process.version} has no WebSocket: run node 20 or later ` +
      'with --experimental-websocket');
  }
  const options = parseArguments(process.argv.slice(2));
  const site = path.resolve(options.site);
  const server = await serve(site, options.port);
  const browser = await launchChromium();
  // An interrupted run takes its browser with it.
  const interrupted = () => {
    process.kill(-browser.child.pid, 'SIGKILL');
    fs.rmSync(browser.profile, {recursive: true, force: true, maxRetries: 3});
    process.exit(130);
  };
  process.once('SIGINT', interrupted);
  process.once('SIGTERM', interrupted);
  try {
    if (options.command === 'check') await check(browser, server, site);
    else await measure(browser, server, options.seconds);
  } finally {
    await closeChromium(browser);
    server.http.closeAllConnections();
    server.http.close();
  }
}

main().catch((error) => {
  console.error(`web_live: ${error instanceof Failure ? error.message : error.stack}`);
  process.exit(1);
});
