// A page served from a loopback server opens its own document again once it has loaded: the
// selection made in the old content is cleared, listeners on the document go while the window's
// stay, and the markup written then replaces the content. Closing the document completes it
// again: its ready state moves on to "complete" and the window hears a second load event. The
// page prints one JSON line; then the application quits.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = `<!DOCTYPE html><html><body><p id="p">hello</p><script>
const report = (record) => console.log(JSON.stringify(record));
let loads = 0;
window.addEventListener('load', () => {
  if (++loads === 1) setTimeout(reopen, 0);
  else finish('loaded');
});
let clicks = 0;
let record = null;
const waiting = new Set(['loaded', 'closed']);
function finish(step) {
  waiting.delete(step);
  if (waiting.size === 0) report({ ...record, readyState: document.readyState, loads });
}
function reopen() {
  const range = document.createRange();
  range.selectNodeContents(document.getElementById('p'));
  getSelection().addRange(range);
  const selected = getSelection().rangeCount;
  document.addEventListener('click', () => ++clicks);
  document.open();
  const opened = { ranges: getSelection().rangeCount, readyState: document.readyState };
  const states = [];
  document.addEventListener('readystatechange', () => states.push(document.readyState));
  document.write('<p>new</p>');
  document.close();
  document.dispatchEvent(new Event('click'));
  record = { check: 'reopen', selected, opened, clicks, states, text: document.body.textContent };
  finish('closed');
}
</script></body></html>`;

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(page);
});

const kept = [];
app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const view = create({});
    kept.push(view);
    view.on('page-log-report', (event, level, text) => {
      print(JSON.parse(text));
      server.close();
      app.quit();
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/page.html`);
  });
});
