// A page with the runtime's integration sets a timer from tasks of every kind: its own script, a
// promise reaction, a posted message, a message port's message, a worker's message, a timer's
// action, an event listener, a microtask queued by queueMicrotask, and reactions to messages,
// ports and workers that run after the listener returned. Each timer reports when it fires; the
// page then says which timer its setTimeout is. Each report is one JSON console line of
// the page, printed here as it came; then the application quits.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');

const page = `<title>timer tasks</title>
<script>
const report = (record) => console.log(JSON.stringify(record));
// Each case sets a timer from its own kind of task and resolves once that timer fired.
// The last argument sets the timer: the page's setTimeout unless a case names setImmediate.
const fired = (name, set, later = (action) => setTimeout(action, 5)) =>
  new Promise((resolve) => set(() => later(() => { report({ fired: name }); resolve(); })));
const awaited = (target, start) => async (go) => {
  const heard = new Promise((resolve) => target.addEventListener('message', resolve, { once: true }));
  start();
  await heard;
  go();
};
async function run() {
  await fired('script', (go) => go());
  await fired('promise reaction', (go) => Promise.resolve().then(go));
  await fired('queued microtask', (go) => queueMicrotask(go));
  await fired('window message', (go) => {
    window.addEventListener('message', go, { once: true });
    window.postMessage('hi', '*');
  });
  await fired('port message', (go) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = go;
    channel.port2.postMessage('hi');
  });
  await fired('after awaiting a window message', async (go) => {
    const heard = new Promise((resolve) => window.addEventListener('message', resolve, { once: true }));
    window.postMessage('hi', '*');
    await heard;
    go();
  });
  await fired('after awaiting a port message', async (go) => {
    const channel = new MessageChannel();
    const heard = new Promise((resolve) => { channel.port1.onmessage = resolve; });
    channel.port2.postMessage('hi');
    await heard;
    go();
  });
  await fired('after awaiting a timer', async (go) => {
    await new Promise((resolve) => setTimeout(resolve, 1));
    go();
  });
  // The runtime's own callbacks, queued by reactions that run after a listener returned.
  const immediate = (action) => setImmediate(action);
  await fired('immediate after awaiting a window message',
              awaited(window, () => window.postMessage('hi', '*')), immediate);
  const channel = new MessageChannel();
  channel.port1.start();
  await fired('immediate after awaiting a port message',
              awaited(channel.port1, () => channel.port2.postMessage('hi')), immediate);
  const worker = new Worker('worker.js');
  await fired('immediate after awaiting a worker message', awaited(worker, () => {}), immediate);
  worker.terminate();
  await fired('worker message', (go) => {
    const worker = new Worker('worker.js');
    worker.onmessage = () => { worker.terminate(); go(); };
  });
  await fired('after awaiting a worker message', async (go) => {
    const worker = new Worker('worker.js');
    await new Promise((resolve) => { worker.onmessage = resolve; });
    worker.terminate();
    go();
  });
  await fired('timer action', (go) => window.setTimeout(go, 1));
  await fired('interval action', (go) => {
    const id = setInterval(() => { clearInterval(id); go(); }, 1);
  });
  await fired('event listener', (go) => {
    const target = new EventTarget();
    target.addEventListener('ping', go);
    target.dispatchEvent(new Event('ping'));
  });
  // The page's timers are the window's: a number handle, the window's own function, enumerable
  // as the window's methods are; the runtime's own setImmediate stays.
  const id = setTimeout(() => {}, 1000);
  clearTimeout(id);
  await new Promise((resolve) => setImmediate(resolve));
  report({
    handle: typeof id,
    windows: window.setTimeout === setTimeout && setInterval === window.setInterval,
    enumerable: Object.keys(window).includes('setTimeout'),
    process: typeof process,
  });
  report({ done: true });
}
run().catch((error) => report({ error: String(error) }));
</script>`;

const server = http.createServer((request, response) => {
  if (request.url === '/page.html') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(page);
  } else if (request.url === '/worker.js') {
    response.writeHead(200, { 'Content-Type': 'text/javascript' });
    response.end('postMessage("ready");');
  } else {
    response.writeHead(404, { 'Content-Type': 'text/plain' });
    response.end('not here');
  }
});

app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const view = create({});
    let done = false;
    const finish = () => {
      done = true;
      server.close();
      app.quit();
    };
    view.on('page-log-report', (event, level, text) => {
      console.log(text);
      if (text.startsWith('{"done"') || text.startsWith('{"error"')) finish();
    });
    view.once('page-process-closed', (event, code) => {
      if (done) return;
      console.log(JSON.stringify({ gone: code }));
      finish();
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/page.html`);
  });
});
