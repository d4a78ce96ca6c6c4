// A page for an outside inspection client (tests/apps/inspection_workers/drive.js) to reach the
// dedicated worker of. The app's loopback server serves the page and /worker.js; the page starts
// a worker when the client evaluates `start()` in it (which answers once the worker's script
// ran), and says in its console what the worker posts. `throwInWorker()` has the worker throw and
// answers with the error event the page heard; posting "close" has the worker close itself.
// /quit ends the app.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const print = (record) => console.log(JSON.stringify(record));

// start() answers once the worker's script ran (it posts "ready").
const kPage = '<!doctype html><title>Workers</title><p>workers</p>' +
              '<script>function start() {' +
              '  const worker = new Worker("/worker.js");' +
              '  self.worker = worker;' +
              '  return new Promise((resolve) => {' +
              '    worker.onmessage = (event) => {' +
              '      console.log("worker said " + event.data);' +
              '      resolve(event.data);' +
              '    };' +
              '  });' +
              '}' +
              'function throwInWorker() {' +
              '  return new Promise((resolve) => {' +
              '    worker.onerror = (event) => resolve("page heard " + event.message);' +
              '    worker.postMessage("throw");' +
              '  });' +
              '}</script>';
const kWorker = 'self.answer = 6 * 7;' +
                'onmessage = (event) => {' +
                '  if (event.data === "throw") throw new Error("boom from the worker");' +
                '  if (event.data === "close") close();' +
                '};' +
                'postMessage("ready");';

const kept = [];
const server = http.createServer((request, response) => {
  const { pathname } = new URL(request.url, 'http://127.0.0.1');
  switch (pathname) {
    case '/':
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end(kPage);
      return;
    case '/worker.js':
      response.writeHead(200, { 'Content-Type': 'text/javascript' });
      response.end(kWorker);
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
  const window = new DesktopWindow({ title: 'Workers', initialWidth: 480, initialHeight: 320 });
  const page = window.pageView;
  kept.push(window, page);
  server.listen(0, '127.0.0.1', () => {
    const base = `http://127.0.0.1:${server.address().port}`;
    page.once('load-finished', () => print({ loaded: base + '/', server: server.address().port }));
    page.navigate(base + '/');
  });
});
