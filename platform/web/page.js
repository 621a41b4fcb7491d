// The page around the show's WebAssembly program (tolvek.js defines createTolvek, which makes one
// run of it).
//
// Without `at` or `bench` in its address the page plays the show: a loading bar while the
// program and the data arrive, the intro picture until the viewer clicks or presses a key
// (browsers start no sound without that), the show in real time with its music, and an end card
// with the time marks and "watch again". With them it draws frames on the fixed-step clock
// (tools/web/web_main.cpp), and `report` sends every frame and the outcome back to the server
// (scripts/web_page.py).
'use strict';

const query = new URLSearchParams(location.search);
const toolMode = query.has('at') || query.has('bench');
const reporting = query.has('report');
query.delete('report');

const SHOW_WIDTH = 512;
const SHOW_HEIGHT = 384;
const MSG_KEYDOWN = 0x100;
const VIRTUAL_KEYS = {'Escape': 0x1B, ' ': 0x20, 'ArrowUp': 0x26};
const TIMING_LOG = 'tvtimer.txt';
const SOUND_START_MS = 3000;  // how long the sound output may take to start

// What to do about each kind of failure, shown under the program's own line.
const ADVICE = {
  support: 'Open the page in a current Chrome, Edge, Firefox or Safari (16.4 or later) ' +
           'with WebAssembly turned on.',
  data: 'The show\'s files did not arrive whole. Reload the page; if you serve the site ' +
        'yourself, build it again (./run.sh --web or scripts/web.sh build) and copy all of ' +
        'build-web/site.',
  sound: 'The browser did not let the page play sound. Allow sound for this site (the site ' +
         'settings by the address bar), make sure an audio output is present, and reload.',
  other: 'Reload the page to try again.',
};

const element = (id) => document.getElementById(id);
const stage = element('stage');
const canvas = element('screen');
const calmBox = element('calm');

// The music, shared by every run: the audio context (made on the viewer's first click), the
// decoded file, what the sound library of the run sets while it plays (source, startTime), and
// heard(): the seconds of the music heard at a reading `at` of the page's clock (ms), from the
// output's timestamp, or from the context time less the output latency where a browser has no
// timestamp. Before the output has played anything its timestamp reads zero: nothing is heard.
const audio = {
  context: null, decoded: null, decoding: null, source: null, startTime: 0,
  heard() {
    const context = this.context;
    let seconds, at;
    if (context.getOutputTimestamp) {
      const stamp = context.getOutputTimestamp();
      seconds = stamp.contextTime - this.startTime;
      at = stamp.performanceTime;
    } else {
      seconds = context.currentTime - this.startTime -
        (context.outputLatency || context.baseLatency || 0);
      at = performance.now();
    }
    return at > 0 ? {seconds: Math.max(0, seconds), at} : {seconds: 0, at: performance.now()};
  },
};

let compiled = null;      // the program, compiled once
const files = new Map();  // the data folder's files by path, fetched once
let run = null;           // the run of the program on the page
let autoStart = false;    // "watch again": the run starts as soon as its intro is up

// What a test, or a curious viewer at the console, can read.
const tolvek = window.tolvek = {
  state: 'loading',
  timing: {},
  frameTimes: '',
  demoTime: () => (tolvek.state === 'playing' ? run.module._page_demo_time() : null),
  audioState: () => (audio.context ? audio.context.state : 'none'),
  // The music heard now, carried on from the output's last timestamp by the page's clock.
  audioTime: () => {
    if (!audio.context || !audio.source) return null;
    const {seconds, at} = audio.heard();
    return seconds + (performance.now() - at) / 1000;
  },
};

function show(id, visible) {
  element(id).hidden = !visible;
}

function setState(state) {
  tolvek.state = state;
  stage.classList.toggle('playing', state === 'playing');
}

// Stops the page with the program's lines and what to do about them.
function fail(lines, advice) {
  for (const id of ['loading', 'start', 'end']) show(id, false);
  const box = element('error');
  box.textContent = lines.join('\n') + '\n\n' + ADVICE[advice];
  box.hidden = false;
  setState('error');
}

// The picture at the largest whole factor of device pixels that fits the window, or shrunk
// with its shape kept where the window is smaller; pixelated scaling keeps it crisp.
function fitCanvas() {
  const ratio = window.devicePixelRatio || 1;
  let scale = Math.min(stage.clientWidth * ratio / SHOW_WIDTH,
                       stage.clientHeight * ratio / SHOW_HEIGHT);
  if (scale >= 1) scale = Math.floor(scale);
  canvas.style.width = `${SHOW_WIDTH * scale / ratio}px`;
  canvas.style.height = `${SHOW_HEIGHT * scale / ratio}px`;
}

function toggleFullscreen() {
  const request = document.fullscreenElement || document.webkitFullscreenElement
    ? (document.exitFullscreen || document.webkitExitFullscreen).call(document)
    : (stage.requestFullscreen || stage.webkitRequestFullscreen).call(stage);
  // A browser may refuse; the show goes on in the window.
  Promise.resolve(request).catch(() => {});
}

// The smallest module with a SIMD instruction (v128.const): the program needs both.
function simdSupported() {
  const probe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
    10, 22, 1, 20, 0, 253, 12, ...new Array(16).fill(0), 11]);
  return typeof WebAssembly === 'object' && WebAssembly.validate(probe);
}

// The body of `response`, counting what arrives into `received(bytes)`.
async function readBody(response, received) {
  if (!response.body) {
    const bytes = new Uint8Array(await response.arrayBuffer());
    received(bytes.length);
    return bytes;
  }
  const reader = response.body.getReader();
  const chunks = [];
  let length = 0;
  for (;;) {
    const {done, value} = await reader.read();
    if (done) break;
    chunks.push(value);
    length += value.length;
    received(value.length);
  }
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

function setProgress(fraction, text) {
  element('progress').value = fraction;
  element('loading-text').textContent = text;
}

const megabytes = (bytes) => (bytes / 1e6).toFixed(1);

// The program, compiled once for every run (a tenth of the bar).
async function loadProgram() {
  const response = await fetch('tolvek.wasm');
  if (!response.ok) throw new Error(`tolvek.wasm: ${response.status} ${response.statusText}`);
  const total = Number(response.headers.get('Content-Length')) || 0;
  let received = 0;
  const bytes = await readBody(response, (count) => {
    received += count;
    if (total > 0) setProgress(0.1 * received / total, 'loading the program');
  });
  compiled = await WebAssembly.compile(bytes);
}

// Every file the program lists, once, each handed to `arrived(path, bytes)` as it is complete:
// a file the server does not have is left out, and the program's own start-up check names it.
async function loadData(paths, arrived) {
  const responses = await Promise.all(paths.map((path) => fetch('data/' + path)));
  const total = responses.reduce(
    (sum, response) => sum + (Number(response.headers.get('Content-Length')) || 0), 0);
  let received = 0;
  await Promise.all(responses.map(async (response, i) => {
    if (!response.ok) return;
    const bytes = await readBody(response, (count) => {
      received += count;
      setProgress(0.1 + 0.9 * Math.min(1, received / (total || 1)),
                  `loading the data: ${megabytes(received)} of ${megabytes(total)} MB`);
    });
    files.set(paths[i], bytes);
    arrived(paths[i], bytes);
  }));
}

function writeData(module) {
  for (const [path, bytes] of files) {
    const name = 'data/' + path;
    module.FS.mkdirTree(name.substring(0, name.lastIndexOf('/')));
    module.FS.writeFile(name, bytes);
  }
}

// The music decoded by the browser as soon as it arrives, on the browser's own threads, so that
// the sound can start at the click. `path` is the name the program opens it by.
function decodeMusic(path, bytes) {
  const Offline = window.OfflineAudioContext || window.webkitOfflineAudioContext;
  if (!Offline) {
    audio.decoded = {path, error: 3};  // "Error initializing output device."
    return Promise.resolve();
  }
  return new Offline(2, 1, 44100).decodeAudioData(bytes.slice().buffer).then(
    (buffer) => { audio.decoded = {path, buffer}; },
    () => { audio.decoded = {path, error: 10}; });  // "Unknown file format"
}

// One run of the program, with the page's hooks.
function newRun(hooks) {
  const state = {output: [], errors: [], module: null};
  const options = {
    canvas,
    noInitialRun: true,
    messages: [],
    audio,
    toggleFullscreen,
    print: (line) => { state.output.push(line); if (hooks.print) hooks.print(line); },
    printErr: (line) => { state.errors.push(line); if (hooks.printErr) hooks.printErr(line); },
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
      return {};
    },
    ...hooks.program,
  };
  return createTolvek(options).then((module) => {
    state.module = module;
    return state;
  });
}

// --- the show in real time ------------------------------------------------------------------

// Makes the audio context on the viewer's gesture: already on the press of the button that
// starts the show, since making one takes a while. False where the browser has none.
function openSound() {
  const Context = window.AudioContext || window.webkitAudioContext;
  try {
    if (!audio.context) audio.context = new Context();
    return true;
  } catch (error) {
    return false;
  }
}

// Starts the sound output. The show starts at once: its clock waits at 0 until the music is
// heard. An output that does not start within a few seconds ends the run with the sound
// library's failure. Without a context the program's sound library reports the output it could
// not open.
function startSound() {
  if (!openSound()) return;
  const current = run;
  const waited = new Promise((resolve) => setTimeout(resolve, SOUND_START_MS));
  Promise.race([audio.context.resume(), waited]).catch(() => {}).then(() => {
    if (audio.context.state !== 'running' && run === current && tolvek.state === 'playing') {
      callProgram(() => current.module._page_sound_refused());
    }
  });
}

// Calls into the program from the page. A call that ends the run (a failure, or the quit keys
// before the first frame) has already told onExit.
function callProgram(call) {
  try {
    call();
  } catch (error) {
    if (!(error && error.name === 'ExitStatus')) throw error;
  }
}

function startShow() {
  if (tolvek.state !== 'ready') return;
  tolvek.timing.click = performance.now();
  show('start', false);
  setState('playing');
  startSound();
  callProgram(() => run.module._page_start_show(calmBox.checked ? 1 : 0));
}

// The marks of the timing log, as the end card lists them.
function endCard(log) {
  const marks = [...log.matchAll(/^time mark \d+: ([0-9.]+) s/gm)].map((match) => Number(match[1]));
  element('marks-title').textContent = marks.length === 0
    ? 'No marks: Space or Up marks a moment of the show.'
    : `Marks (${marks.length}), in seconds of the show:`;
  element('marks').replaceChildren(...marks.map((time) => {
    const item = document.createElement('li');
    item.textContent = `${time.toFixed(3)} s`;
    return item;
  }));
  const link = element('download');
  if (link.href) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(new Blob([log], {type: 'text/plain'}));
  link.hidden = marks.length === 0;
  show('end', true);
}

function readLog(module) {
  try {
    return module.FS.readFile(TIMING_LOG, {encoding: 'utf8'});
  } catch (error) {
    return '';
  }
}

// Which advice fits a run that stopped: the sound output, a data file named by its path, or
// anything else once the show has started.
function adviceFor(errors, started) {
  if (errors.some((line) => line.includes('sound library'))) return 'sound';
  if (errors.some((line) => line.includes('data/')) || !started) return 'data';
  return 'other';
}

// The data listed by `module`, fetched into the page; the music is decoded on arrival (a music
// file that never arrives is "File not found" to the program).
function loadListedData(module) {
  const music = module.UTF8ToString(module._page_music_file());
  audio.decoded = {path: music, error: 9};
  audio.decoding = Promise.resolve();
  const paths = module.UTF8ToString(module._page_data_files()).split('\n').filter(Boolean);
  return loadData(paths, (path, bytes) => {
    if ('data/' + path === music) audio.decoding = decodeMusic(music, bytes);
  });
}

// A run of the show; `prepare(module)` runs before its data is written (the first run fetches
// the data there).
async function playRun(prepare) {
  setState('loading');
  show('loading', true);
  let started = false;
  const current = await newRun({
    program: {
      // The intro picture is up; the viewer is asked to start once the music is decoded.
      onShowReady: async () => {
        tolvek.timing.intro = performance.now();
        setProgress(1, 'preparing the music');
        await audio.decoding;
        show('loading', false);
        element('warning').textContent =
          current.module.UTF8ToString(current.module._page_flash_warning());
        tolvek.timing.ready = performance.now();
        setState('ready');
        if (autoStart) {
          startShow();
        } else {
          show('start', true);
        }
      },
      onFirstFrame: () => {
        started = true;
        tolvek.timing.firstFrame = performance.now();
      },
      onExit: (status) => {
        if (status !== 0) {
          if (audio.source) audio.source.stop();
          fail(current.errors, adviceFor(current.errors, started));
          return;
        }
        const table = current.output.findIndex((line) => line.startsWith('frame times per block'));
        tolvek.frameTimes = table < 0 ? '' : current.output.slice(table).join('\n');
        endCard(readLog(current.module));
        if (audio.context) audio.context.suspend();
        setState('ended');
      },
    },
  });
  run = current;
  if (prepare) await prepare(current.module);
  writeData(current.module);
  current.module.callMain([]);
}

function onKey(event) {
  const fullscreenKey = event.key === 'F11' || (event.key === 'Enter' && event.altKey) ||
    ((event.key === 'f' || event.key === 'F') && !event.ctrlKey && !event.metaKey && !event.altKey);
  if (fullscreenKey) {
    event.preventDefault();
    toggleFullscreen();
    return;
  }
  if (tolvek.state === 'ready') {
    // Escape is no way in; modifiers and Tab move about the page.
    const ignored = ['Shift', 'Control', 'Alt', 'Meta', 'Tab', 'Escape'].includes(event.key);
    if (ignored || event.target === calmBox) return;
    event.preventDefault();
    startShow();
  } else if (tolvek.state === 'playing' && event.key in VIRTUAL_KEYS) {
    event.preventDefault();
    run.module.messages.push([MSG_KEYDOWN, VIRTUAL_KEYS[event.key]]);
  }
}

async function livePage() {
  calmBox.checked = query.has('calm');
  fitCanvas();
  window.addEventListener('resize', fitCanvas);
  document.addEventListener('fullscreenchange', fitCanvas);
  document.addEventListener('keydown', onKey);
  stage.addEventListener('pointerdown', () => {
    if (tolvek.state === 'ready') openSound();
  });
  stage.addEventListener('click', (event) => {
    if (!element('calm-choice').contains(event.target)) startShow();
  });
  element('again').addEventListener('click', () => {
    show('end', false);
    autoStart = true;
    playRun();
  });
  if (!simdSupported()) {
    fail(['tolvek: this browser cannot run the show: it has no WebAssembly with SIMD.'], 'support');
    return;
  }
  try {
    await loadProgram();
    setProgress(0.1, 'loading the data');
    await playRun(loadListedData);
  } catch (error) {
    fail([`tolvek: the show could not be loaded: ${error.message}`],
         error instanceof WebAssembly.CompileError ? 'support' : 'data');
  }
}

// --- the fixed-step frames ------------------------------------------------------------------

// The reports go out one after the other, so the server gets the frames before the end.
let reports = Promise.resolve();
function report(path, body) {
  if (!reporting) return;
  reports = reports.then(() => fetch(path, {method: 'POST', body: body})).catch(() => {});
}

async function toolPage() {
  document.body.classList.add('tool');
  show('loading', false);
  show('tool', true);
  const status = element('status');
  const output = element('output');
  const errors = [];
  const showError = (line) => {
    errors.push(line);
    const box = element('error');
    box.textContent = errors.join('\n');
    box.hidden = false;
  };
  const hooks = {
    print: (line) => { output.textContent += line + '\n'; },
    printErr: showError,
    program: {
      // The frame at `time` is on the canvas: its 512x288 picture, below the 48 black rows.
      onFrameShown: (time) => {
        status.textContent = 'at ' + time + ' s';
        const picture = canvas.getContext('2d').getImageData(0, 48, 512, 288);
        report('/report/frame?at=' + time, picture.data);
      },
      onExit: (code) => {
        status.textContent = code === 0 ? 'done' : 'the run stopped (exit code ' + code + ')';
        report('/report/output', output.textContent);
        report('/report/exit?status=' + code, errors.join('\n'));
      },
    },
  };
  let current;
  try {
    await loadProgram();
    current = await newRun(hooks);
    await loadListedData(current.module);
  } catch (error) {
    showError('tolvek: the data could not be fetched: ' + error.message);
    report('/report/exit?status=1', errors.join('\n'));
    return;
  }
  writeData(current.module);
  status.textContent = 'running';
  current.module.callMain([query.toString().replaceAll('%2C', ',')]);
}

if (toolMode) {
  toolPage();
} else {
  livePage();
}
