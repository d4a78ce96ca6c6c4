// A page in a window for an outside inspection client (tests/apps/inspection_scenarios/drive.js)
// to drive domain by domain. The app's loopback server serves the page at /, a JSON text at /data
// (with a header of its own) for the page's fetch, and /quit, which ends the app. The page has a
// styled paragraph, a box its transform puts on a layer of its own, a console call on a known
// line, a fetch and a node change the client starts through script, and a touch listener that
// keeps what it heard.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const print = (record) => console.log(JSON.stringify(record));

// The console call's line is found by the client in this text, so the page's lines may move.
const kPage = `<!doctype html>
<title>Scenarios</title>
<style>p.hi { color: rgb(255, 0, 0) }</style>
<body style="margin: 0">
<p id="target" class="hi">styled</p>
<div id="layer" style="width: 120px; height: 80px; background: rgb(0, 0, 255);
                       transform: translateX(8px)"></div>
<script>
function say(text) {
  console.log('said ' + text);
}
window.fetched = null;
function fetchData() {
  fetch('/data').then((response) => response.text()).then((text) => { window.fetched = text; });
}
window.changed = false;
function changeLater() {
  setTimeout(() => {
    document.getElementById('target').setAttribute('data-changed', 'yes');
    window.changed = true;
  }, 0);
}
window.touches = [];
for (const type of ['touchstart', 'touchmove', 'touchend']) {
  document.addEventListener(type, (event) => {
    const touch = event.changedTouches[0];
    window.touches.push([event.type, event.touches.length, touch.identifier, touch.clientX,
                         touch.clientY, touch.force, event.target.id, event.ctrlKey,
                         event.shiftKey]);
  });
}
window.kept = [];
function addNodes(count) {
  for (let i = 0; i < count; ++i) window.kept.push(document.createElement('span'));
}
</script>
</body>`;
const kData = '{"answer":42,"text":"from the loopback"}';

const kept = [];
const asked = [];
const server = http.createServer((request, response) => {
  const { pathname } = new URL(request.url, 'http://127.0.0.1');
  asked.push(pathname);
  switch (pathname) {
    case '/':
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end(kPage);
      return;
    case '/data':
      response.writeHead(200, { 'Content-Type': 'application/json', 'X-Served-By': 'scenarios' });
      response.end(kData);
      return;
    case '/asked':
      response.end(JSON.stringify(asked));
      return;
    case '/quit':
      response.end('bye');
      server.close();
      app.quit();
      return;
  }
  response.writeHead(404, { 'Content-Type': 'text/plain' });
  response.end('no such file');
});

app.on('ready', () => {
  const window = new DesktopWindow({ title: 'Scenarios', initialWidth: 640, initialHeight: 480 });
  const page = window.pageView;
  kept.push(window, page);
  server.listen(0, '127.0.0.1', () => {
    const base = `http://127.0.0.1:${server.address().port}`;
    page.once('load-finished', () => print({ loaded: base + '/', server: server.address().port,
                                             page: kPage, data: kData }));
    page.navigate(base + '/');
  });
});
