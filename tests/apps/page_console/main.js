// A page from a loopback server logs through its console, from inline scripts and from a script
// it loads, then one of its scripts throws; a second page's timer throws, and its process lives
// on. The page view hears each as a log-report event, which
// this prints as a JSON line (the server's port written as PORT); with --enable-logging the main
// process's log on standard error has each too.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = [
  '<title>console</title>',
  '<script>',
  "console.log('hello from the page');",
  "console.warn('low on', { disk: 3 }, [1, 'x']);",
  '</script>',
  '<script src="lib.js"></script>',
  '<script>',
  'missingFunction();',
  '</script>',
].join('\n');
const lib = ['// a library', "console.debug('from the library');", "console.assert(1 > 2, 'sums');"]
  .join('\n');
// An error no script catches, thrown by a timer once the page loaded: it is reported and the
// page's process goes on.
const late = ['<title>late</title>', '<script>', "setTimeout(() => {", "  throw new Error('too late');",
              '}, 1);', '</script>'].join('\n');

const server = http.createServer((request, response) => {
  const script = request.url === '/lib.js';
  response.writeHead(200, { 'Content-Type': script ? 'text/javascript' : 'text/html' });
  response.end(script ? lib : request.url === '/late.html' ? late : page);
});

app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const base = `http://127.0.0.1:${server.address().port}`;
    const view = create({});
    let done = false;
    const finish = () => {
      done = true;
      server.close();
      app.quit();
    };
    view.on('page-log-report', (event, level, text, line, source) => {
      print({ level, text, line, source: source.replace(base, 'http://127.0.0.1:PORT') });
      if (text === 'Uncaught Error: too late') finish();
    });
    view.once('load-finished', () => view.navigate(base + '/late.html'));
    // A page process that ends before the last report fails the run here rather than hanging.
    view.once('page-process-closed', (event, code) => {
      if (done) return;
      print({ gone: code });
      finish();
    });
    view.navigate(base + '/page.html');
  });
});
