// Loads a server never answers, and a document larger than one host message. While an image and a
// print style sheet of a server that accepted and never answers wait, the page's timers run and
// its first frame is shown; once the load timeout passes (shortened here with the main process's
// switch) the image fails with its error event, the server sees both requests' connections end,
// and the page's load finishes. A 100 MiB document then loads whole: its script reads back the
// length of the comment that fills it. Last, with a timeout far past the test's own, a view that
// goes while its stalled loads wait ends their connections.
'use strict';
const http = require('http');
const { app, appendSwitch } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const kTimeoutMs = 1500;
const kBigLength = 100 * 1024 * 1024;
appendSwitch('resource-load-timeout', String(kTimeoutMs));

const stalledPage = `<!doctype html><title>stalled</title>
<link rel=stylesheet media=print href="/never.css">
<img src="/never.png" onerror="pageChannel.post('image-error')">
<script>
let ticks = 0;
const timer = setInterval(() => {
  if (++ticks < 3) return;
  clearInterval(timer);
  pageChannel.post('ticks', ticks);
}, 10);
addEventListener('load', () => pageChannel.post('page-load'));
</script>`;

let bigPage = null;
const stalled = [];
let stalledEnded = 0;
const server = http.createServer((request, response) => {
  if (request.url === '/page') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    return response.end(stalledPage);
  }
  if (request.url === '/big') {
    response.writeHead(200, { 'Content-Type': 'text/html', 'Content-Length': bigPage.length });
    return response.end(bigPage);
  }
  // Accepted, and never answered: the connection ends only when the client gives up.
  stalled.push({ url: request.url, at: Date.now() });
  request.socket.on('close', () => ++stalledEnded);
});

const once = (view, name) => new Promise((resolve) => view.once(name, (...args) => resolve(args)));

app.on('ready', () => {
  server.listen(0, '127.0.0.1', async () => {
    const base = `http://127.0.0.1:${server.address().port}`;
    const view = create({ partition: 'stalled', offscreen: true });
    const seen = [];
    const note = (name) => view.once(name, () => seen.push(name));
    const painted = once(view, 'paint');
    const ticked = once(view, 'ticks');
    const imageError = once(view, 'image-error');
    const pageLoad = once(view, 'page-load');
    const finished = once(view, 'load-finished');
    ['ticks', 'paint', 'image-error'].forEach(note);
    const started = Date.now();
    view.navigate(base + '/page');
    const [, ticks] = await ticked;
    await painted;
    await imageError;
    const waited = Date.now() - started;
    await pageLoad;
    await finished;
    // The main process ended both transfers; their sockets close on the server soon after.
    while (stalledEnded < stalled.length) await new Promise((resolve) => setTimeout(resolve, 5));
    print({
      ticks,
      // The timers and the first frame came before the stalled loads gave up.
      beforeTimeout: seen.indexOf('image-error') === 2,
      timedOut: waited >= kTimeoutMs,
      stalled: stalled.map((entry) => entry.url).sort(),
      ended: stalledEnded,
    });

    bigPage = '<!doctype html><title>big</title><body><!--' + 'x'.repeat(kBigLength) +
              '--><script>pageChannel.post("big", document.body.firstChild.data.length)</script>';
    const big = once(view, 'big');
    view.navigate(base + '/big');
    const [, length] = await big;
    print({ big: length === kBigLength, length, title: view.getTitle() });
    bigPage = null;

    appendSwitch('resource-load-timeout', String(600 * 1000));
    const before = stalled.length;
    const ticking = once(view, 'ticks');
    view.navigate(base + '/page');
    await ticking;
    while (stalled.length < before + 2) await new Promise((resolve) => setTimeout(resolve, 5));
    view.destroy();
    while (stalledEnded < stalled.length) await new Promise((resolve) => setTimeout(resolve, 5));
    print({ gone: stalled.slice(before).map((entry) => entry.url).sort(), ended: stalledEnded });
    server.close();
    app.quit();
  });
});
