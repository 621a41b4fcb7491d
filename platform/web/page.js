// The page around the show's WebAssembly program: fetches the data files the program lists
// into its file system, starts it with the address's query, shows its standard output and
// errors, and, when the query holds `report`, sends every frame and the outcome back to the
// server that serves the page (scripts/web_page.py).
'use strict';

const query = new URLSearchParams(location.search);
const reporting = query.has('report');
query.delete('report');

const errorBox = document.getElementById('error');
const statusLine = document.getElementById('status');
const output = document.getElementById('output');
const errors = [];

// The reports go out one after the other, so the server gets the frames before the end.
let reports = Promise.resolve();
function report(path, body) {
  if (!reporting) return;
  reports = reports.then(() => fetch(path, {method: 'POST', body: body})).catch(() => {});
}

function showError(line) {
  errors.push(line);
  errorBox.textContent = errors.join('\n');
  errorBox.hidden = false;
}

// Every file of the data folder into the program's file system; a file the server does not
// have is left out, and the program's own start-up check names it.
async function fetchData(paths) {
  await Promise.all(paths.map(async (path) => {
    const response = await fetch('data/' + path);
    if (!response.ok) return;
    const bytes = new Uint8Array(await response.arrayBuffer());
    const name = 'data/' + path;
    Module.FS.mkdirTree(name.substring(0, name.lastIndexOf('/')));
    Module.FS.writeFile(name, bytes);
  }));
}

var Module = {
  canvas: document.getElementById('screen'),
  noInitialRun: true,
  print: (line) => { output.textContent += line + '\n'; },
  printErr: showError,
  onRuntimeInitialized: async () => {
    statusLine.textContent = 'fetching the data';
    const paths = Module.UTF8ToString(Module._page_data_files()).split('\n').filter(Boolean);
    try {
      await fetchData(paths);
    } catch (error) {
      showError('tolvek: the data could not be fetched: ' + error);
      report('/report/exit?status=1', errors.join('\n'));
      return;
    }
    statusLine.textContent = 'running';
    Module.callMain([query.toString().replaceAll('%2C', ',')]);
  },
  // The frame at `time` is on the canvas: its 512x288 picture, below the 48 black rows.
  onFrameShown: (time) => {
    statusLine.textContent = 'at ' + time + ' s';
    const picture = Module.canvas.getContext('2d').getImageData(0, 48, 512, 288);
    report('/report/frame?at=' + time, picture.data);
  },
  onExit: (status) => {
    statusLine.textContent = status === 0 ? 'done' : 'the show stopped (exit code ' + status + ')';
    report('/report/output', output.textContent);
    report('/report/exit?status=' + status, errors.join('\n'));
  },
};
