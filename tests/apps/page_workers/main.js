// A page from a loopback server starts a worker from a served script and exchanges messages with
// it both ways (a transferred buffer and a transferred port among them); the worker reports its
// own unhandled promise rejection, throws in a message listener (an error event at the page's
// worker object), and is terminated while it spins in an endless loop, after which nothing more
// arrives. A worker whose script does not parse, one whose script is missing, and URLs the page
// may not use show how a worker fails. Each answer is a console line of the page, printed here as
// it came, one JSON line each; then the application quits.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = `<title>workers</title>
<script>
const report = (record) => console.log(JSON.stringify(record));
const next = (target, type = 'message') => new Promise((resolve) => target.addEventListener(type, (e) => resolve(e), { once: true }));
async function run() {
  const worker = new Worker('worker.js');
  const hello = await next(worker);
  report({ hello: hello.data, kind: hello.constructor.name, target: hello.target === worker });

  const buffer = new Uint8Array([1, 2, 3]).buffer;
  const echoed = next(worker);
  worker.postMessage({ kind: 'echo', value: 21, bytes: buffer }, [buffer]);
  report({ echo: (await echoed).data, left: buffer.byteLength });

  const channel = new MessageChannel();
  const viaPort = next(channel.port1);
  channel.port1.start();
  worker.postMessage({ kind: 'port', port: channel.port2 }, { transfer: [channel.port2] });
  report({ viaPort: (await viaPort).data });

  const rejection = next(worker);
  worker.postMessage({ kind: 'reject' });
  report({ workerRejection: (await rejection).data });

  const error = next(worker, 'error');
  worker.postMessage({ kind: 'throw' });
  const e = await error;
  report({ workerError: e.message, file: e.filename.endsWith('/worker.js'), line: e.lineno, kind: e.constructor.name });

  const spinning = next(worker);
  worker.postMessage({ kind: 'spin' });
  await spinning;
  let late = 0;
  worker.onmessage = () => { late += 1; };
  worker.terminate();
  worker.terminate();
  worker.postMessage({ kind: 'echo', value: 1 });

  // Fetching and starting another worker takes far longer than a late message would.
  const broken = new Worker('broken.js');
  const syntax = await next(broken, 'error');
  report({ terminated: true, late });
  report({ brokenScript: syntax.message, file: syntax.filename.endsWith('/broken.js'), line: syntax.lineno });
  broken.terminate();

  const missing = new Worker('missing.js');
  const failed = await next(missing, 'error');
  report({ missingScript: failed.type, kind: failed.constructor.name });

  const refused = [];
  for (const url of ['http://example.invalid/other.js', 'http://[bad']) {
    try { new Worker(url); refused.push('made'); } catch (x) { refused.push(x.name); }
  }
  try { Worker('worker.js'); refused.push('called'); } catch (x) { refused.push(x.name); }
  report({ refused });
  report({ done: true });
}
window.addEventListener('load', () => run().catch((error) => report({ error: String(error) })));
</script>`;

const workerScript = `
self.onmessage = (event) => {
  const message = event.data;
  if (message.kind === 'echo') {
    postMessage({ doubled: message.value * 2, bytes: Array.from(new Uint8Array(message.bytes)) });
  } else if (message.kind === 'port') {
    message.port.postMessage('answered through the port, ' + typeof message.port.postMessage);
  } else if (message.kind === 'reject') {
    Promise.reject(new Error('left without a handler'));
  } else if (message.kind === 'throw') {
    throw new Error('thrown in the worker');
  } else if (message.kind === 'spin') {
    postMessage('spinning');
    for (;;) {}
  }
};
self.onunhandledrejection = (event) => {
  postMessage({ reason: event.reason.message, promise: event.promise instanceof Promise });
};
postMessage({ global: self === globalThis, window: typeof window, document: typeof document });
`;

const scripts = {
  '/worker.js': workerScript,
  '/broken.js': 'let x = ;\n',
};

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
    // A page process that ends before the last report fails the run here rather than hanging.
    view.once('page-process-closed', (event, code) => {
      if (done) return;
      print({ gone: code });
      finish();
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/page.html`);
  });
});
