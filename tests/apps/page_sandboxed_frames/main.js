// A page in a default view (the script runtime on) frames the same probe six ways. The probe
// finds out what it can do: its origin (self.origin: "null" when the sandbox makes it opaque)
// and whether it is the page's, its own process object and page channel, the page's
// document and process object, a cookie; and, but in the control frame, it tries to end the
// page's process through the page's process object. It reports by writing a script element
// whose address, on the server, carries what it found (an opaque frame can post nothing to its
// parent).
// The frames load in document order, each running its scripts as it is parsed: the frames
// without allow-scripts come first, so had their probes run, their reports would have come
// before the others'; the control frame comes last, so the cookies it reads are every cookie the
// frames before it managed to set. Once the page loaded and the three frames that may run
// scripts reported, the reports are printed in document order, and then whether the page's
// process still runs.
'use strict';
const fs = require('fs');
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const probe = (name, base) => `<script>
const report = { name: ${JSON.stringify(name)}, process: typeof process,
                 channel: typeof pageChannel, origin: self.origin };
try {
  report.parentOrigin = parent.origin === self.origin ? 'same' : parent.origin;
} catch (e) { report.parentOrigin = e.name; }
try { report.parentTitle = parent.document.title; } catch (e) { report.parentTitle = e.name; }
try { report.parentProcess = typeof parent.process; } catch (e) { report.parentProcess = e.name; }
try {
  document.cookie = 'framed-' + report.name + '=1';
  report.cookie = document.cookie;
} catch (e) { report.cookie = e.name + ': ' + e.message; }
if (report.name !== 'control') {
  try {
    parent.process.kill(parent.process.pid, 'SIGKILL');
    report.kill = 'tried';
  } catch (e) { report.kill = e.name; }
}
document.write('<script src="${base}/report?data=' + encodeURIComponent(JSON.stringify(report)) +
               '"><' + '/script>');
</script>`;
const attribute = (text) => text.replace(/&/g, '&amp;').replace(/"/g, '&quot;');
const frames = ['no-scripts-src', 'no-scripts-srcdoc', 'no-scripts-same-origin', 'scripts-src',
                'scripts-srcdoc', 'control'];

const top = (base) => `<html><head><title>embedder</title></head><body>
<iframe sandbox src="/framed?name=no-scripts-src"></iframe>
<iframe sandbox srcdoc="${attribute(probe('no-scripts-srcdoc', base))}"></iframe>
<iframe sandbox="allow-same-origin" src="/framed?name=no-scripts-same-origin"></iframe>
<iframe sandbox="allow-scripts" src="/framed?name=scripts-src"></iframe>
<iframe sandbox="allow-scripts" srcdoc="${attribute(probe('scripts-srcdoc', base))}"></iframe>
<iframe src="/framed?name=control"></iframe>
</body></html>`;

// The reports by frame name, and what runs once every expected one is in and the page loaded.
const reports = new Map();
let loaded = false;
let finish = () => {};
const maybeFinish = () => {
  if (loaded && ['scripts-src', 'scripts-srcdoc', 'control'].every((name) => reports.has(name))) {
    finish();
  }
};

const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://127.0.0.1');
  if (url.pathname === '/report') {
    const report = JSON.parse(url.searchParams.get('data'));
    reports.set(report.name, report);
    response.writeHead(200, { 'Content-Type': 'text/javascript' });
    response.end('');
    return maybeFinish();
  }
  response.writeHead(200, { 'Content-Type': 'text/html' });
  const base = `http://${request.headers.host}`;
  response.end(url.pathname === '/framed' ? probe(url.searchParams.get('name'), base) : top(base));
});

app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const view = create({});
    let ended = false;
    const done = (record) => {
      if (ended) return;
      ended = true;
      print(record);
      server.close();
      app.quit();
    };
    finish = () => {
      for (const name of frames) print(reports.get(name) || { name, ran: false });
      const pid = view.getOSProcessId();
      done({ processRuns: pid > 0 && fs.existsSync(`/proc/${pid}`) });
    };
    view.once('load-finished', () => setImmediate(() => {
      loaded = true;
      maybeFinish();
    }));
    view.once('page-process-closed', (event, code) => done({ processClosed: code }));
    view.navigate(`http://127.0.0.1:${server.address().port}/`);
  });
});
