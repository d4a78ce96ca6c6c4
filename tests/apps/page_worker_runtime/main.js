// Two views load the same page from a loopback server: one whose preferences give workers the
// script runtime (nodeIntegrationInWorker) and one without. The page starts a dedicated worker
// that tells it what it sees of the runtime's process object, then terminates it; a second worker
// does the same and closes itself, and a third is still running when the application quits. The page reports each answer as a console line, printed here
// with the view's name, one JSON line each; then the application quits.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');

const page = `<title>worker runtime</title>
<script>
const report = (record) => console.log(JSON.stringify(record));
const next = (target) => new Promise((resolve, reject) => {
  target.addEventListener('message', (e) => resolve(e.data), { once: true });
  target.addEventListener('error', (e) => reject(new Error('worker error: ' + e.message)), { once: true });
});
async function run() {
  report({ page: typeof process });
  const worker = new Worker('sees.js');
  report({ worker: await next(worker) });
  worker.terminate();
  const closing = new Worker('closes.js');
  report({ closing: await next(closing) });
  // Still running when the application quits (with the runtime, a timer of its loop too).
  const staying = new Worker('stays.js');
  report({ staying: await next(staying) });
  report({ done: true });
}
window.addEventListener('load', () => run().catch((error) => report({ error: String(error) })));
</script>`;

const sees = `
const seen = typeof process === 'object' && process !== null;
postMessage({
  process: typeof process,
  type: seen ? process.type : null,
  events: seen ? typeof process.on : null,
  global: self === globalThis,
});
`;
const closes = `postMessage(typeof process); close();`;
// A worker without the runtime has no timers of its own.
const stays = `
if (typeof process === 'object') setInterval(() => {}, 1000);
onmessage = () => {};
postMessage(typeof process);
`;
const scripts = { '/sees.js': sees, '/closes.js': closes, '/stays.js': stays };

const server = http.createServer((request, response) => {
  if (request.url === '/page.html') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(page);
  } else if (scripts[request.url] !== undefined) {
    response.writeHead(200, { 'Content-Type': 'text/javascript' });
    response.end(scripts[request.url]);
  } else {
    response.writeHead(404, { 'Content-Type': 'text/plain' });
    response.end('not here');
  }
});

const modes = [
  { name: 'with', options: { nodeIntegrationInWorker: true } },
  { name: 'without', options: {} },
];
const kept = [];
const runNext = () => {
  const mode = modes.shift();
  if (!mode) {
    server.close();
    app.quit();
    return;
  }
  const view = create(mode.options);
  kept.push(view);
  let done = false;
  const finish = () => {
    if (done) return;
    done = true;
    runNext();
  };
  view.on('page-log-report', (event, level, text) => {
    console.log(mode.name + ' ' + text);
    if (text.startsWith('{"done"') || text.startsWith('{"error"')) finish();
  });
  // A page process that ends before the last report fails the run here rather than hanging.
  view.once('page-process-closed', (event, code) => {
    if (done) return;
    console.log(mode.name + ' ' + JSON.stringify({ gone: code }));
    finish();
  });
  view.navigate(`http://127.0.0.1:${server.address().port}/page.html`);
};

app.on('ready', () => server.listen(0, '127.0.0.1', runNext));
