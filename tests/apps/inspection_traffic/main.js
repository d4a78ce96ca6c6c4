// A page for an outside inspection client (tests/apps/inspection_traffic/drive.js) to follow the
// traffic of. The page has four style sheet links without an address; the client gives each its
// address in turn, and the page says in its console whether each sheet loaded or failed. The
// app's loopback server serves the page and its sheets: /ok.css a sheet (with a header of the
// server's own and a cookie), /missing.css a 404, /blocked.css a sheet the client's pattern must
// keep the page from asking for, and /go.css a sheet whose load has the page ask for /cross.js, a
// script, in CORS mode, from a second server of the app on another port (so of another origin),
// which does not let the page read it. /heard answers what the page said and which files were
// asked for, /quit ends the app.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const print = (record) => console.log(JSON.stringify(record));

const kPage = '<!doctype html><title>Traffic</title>' +
              '<link id="ok" rel="stylesheet"><link id="missing" rel="stylesheet">' +
              '<link id="blocked" rel="stylesheet"><link id="go" rel="stylesheet">' +
              '<script>for (const link of document.querySelectorAll("link")) {' +
              '  link.onload = () => console.log("loaded " + link.id);' +
              '  link.onerror = () => console.log("failed " + link.id);' +
              '}' +
              // Once the "go" sheet loaded, a script of another origin, asked for in CORS mode.
              'document.getElementById("go").onload = () => {' +
              '  const script = document.createElement("script");' +
              '  script.setAttribute("crossorigin", "anonymous");' +
              '  script.setAttribute("src", "http://127.0.0.1:OTHER/cross.js");' +
              '  script.onload = () => console.log("loaded cross");' +
              '  script.onerror = () => console.log("failed cross");' +
              '  document.head.appendChild(script);' +
              '};</script><p>traffic</p>';
const kSheet = 'p { color: rgb(0, 128, 0) }';

const kept = [];
const said = [];
const asked = [];

// Both servers answer alike; the page is served with the other one's port.
const answer = (request, response) => {
  const { pathname } = new URL(request.url, 'http://127.0.0.1');
  if (pathname.endsWith('.css') || pathname.endsWith('.js')) asked.push(pathname);
  switch (pathname) {
    case '/':
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end(kPage.replace('OTHER', String(other.address().port)));
      return;
    case '/ok.css':
    case '/go.css':
    case '/blocked.css':
      response.writeHead(200, { 'Content-Type': 'text/css; charset=utf-8',
                                'X-Served-By': 'traffic-test', 'Set-Cookie': 'kept=1; HttpOnly' });
      response.end(kSheet);
      return;
    case '/cross.js':
      // Without a header that lets another origin's document read it.
      response.writeHead(200, { 'Content-Type': 'text/javascript', 'X-Served-By': 'traffic-test' });
      response.end('console.log("cross ran")');
      return;
    case '/heard':
      response.end(JSON.stringify({ said, asked }));
      return;
    case '/quit':
      response.end('bye');
      server.close();
      other.close();
      app.quit();
      return;
  }
  response.writeHead(404, { 'Content-Type': 'text/plain' });
  response.end('no such file');
};
const server = http.createServer(answer);
const other = http.createServer(answer);

app.on('ready', () => {
  const window = new DesktopWindow({ title: 'Traffic', initialWidth: 640, initialHeight: 480 });
  const page = window.pageView;
  kept.push(window, page);
  page.on('page-log-report', (event, level, text) => said.push(text));
  other.listen(0, '127.0.0.1', () => server.listen(0, '127.0.0.1', () => {
    const base = `http://127.0.0.1:${server.address().port}`;
    page.once('load-finished', () => print({ loaded: base + '/', server: server.address().port,
                                             other: other.address().port }));
    page.navigate(base + '/');
  }));
});
