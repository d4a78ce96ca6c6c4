// The same page in four views: its first script kills its own page process through the
// runtime's process object, its second is fetched from the server once the first has run. A
// default view's page can: its process ends by SIGKILL before the second script is asked for. A
// view made with `sandbox: true` or `nodeIntegration: false` gets the sandboxed page client,
// whose pages have no process object: the first script fails, the second is asked for, the load
// finishes and the page process lives on. A view made with `contextIsolation: true` keeps the
// runtime in a script world of its own: the page's scripts see neither the process object nor the
// page channel, so the page goes on in the same way (its title says what its scripts saw).
'use strict';
const fs = require('fs');
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = (view) => `<html><head><title>attempt</title></head><body>
<script>document.title = typeof process + ' ' + typeof pageChannel;</script>
<script>process.kill(process.pid, 'SIGKILL');</script>
<script src="/after-the-attempt.js?view=${view}"></script>
</body></html>`;

// The views whose page asked for the script after the attempt.
const ranOn = new Set();
const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://127.0.0.1');
  if (url.pathname === '/after-the-attempt.js') {
    ranOn.add(url.searchParams.get('view'));
    response.writeHead(200, { 'Content-Type': 'text/javascript' });
    return response.end('');
  }
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(page(url.searchParams.get('view')));
});

// Loads the page in a view made from `options`: what ended the load, whether the page went on
// after its first script, and then whether its process still runs, or the code it ended with.
function attempt(name, options, base) {
  return new Promise((resolve) => {
    const view = create(options);
    view.once('load-finished', () => setImmediate(() => {
      const pid = view.getOSProcessId();
      resolve({ view: name, ended: 'load-finished', wentOn: ranOn.has(name),
                seen: view.getTitle(), processRuns: pid > 0 && fs.existsSync(`/proc/${pid}`) });
    }));
    view.once('page-process-closed', (event, code) => resolve({
      view: name, ended: 'page-process-closed', wentOn: ranOn.has(name), code }));
    view.navigate(`${base}?view=${encodeURIComponent(name)}`);
  });
}

app.on('ready', () => {
  server.listen(0, '127.0.0.1', async () => {
    const base = `http://127.0.0.1:${server.address().port}/`;
    print(await attempt('sandboxed', { sandbox: true }, base));
    print(await attempt('no-runtime', { nodeIntegration: false }, base));
    print(await attempt('isolated', { contextIsolation: true }, base));
    print(await attempt('default', {}, base));
    server.close();
    app.quit();
  });
});
