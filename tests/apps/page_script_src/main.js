// A page from a loopback server makes script elements and gives them a src through the src
// property, never through setAttribute: the first is fetched once appended, runs and fires load,
// and its src reads as the resolved address; then two whose async property was set false are
// appended, the server answering the first one late, and they still run in the order they were
// appended. A script whose address the server does not know fires error. The page's console
// lines reach the page view as log-report events, printed one a line.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');

const page = [
  '<title>script src</title>',
  '<script>',
  'function add(src, ordered, done) {',
  '  const script = document.createElement("script");',
  '  if (ordered) script.async = false;',
  '  script.src = src;',
  '  script.onload = () => { console.log("load " + script.src.replace(location.origin, ""));',
  '                          if (done) done(); };',
  '  script.onerror = () => { console.log("error " + script.src.replace(location.origin, ""));',
  '                           if (done) done(); };',
  '  document.head.appendChild(script);',
  '}',
  'add("added.js", false, () => {',
  '  add("/dir/../slow.js", true);',
  '  add("fast.js", true, () => add("missing.js", false));',
  '});',
  '</script>',
].join('\n');
const scripts = {
  '/added.js': 'console.log("added ran")',
  '/slow.js': 'console.log("slow ran")',
  '/fast.js': 'console.log("fast ran")',
};

const server = http.createServer((request, response) => {
  const script = scripts[request.url];
  if (request.url.endsWith('.js') && script === undefined) {
    response.writeHead(404, { 'Content-Type': 'text/plain' });
    response.end('missing');
    return;
  }
  const answer = () => {
    response.writeHead(200, { 'Content-Type': script ? 'text/javascript' : 'text/html' });
    response.end(script || page);
  };
  // The first ordered script arrives after the second.
  if (request.url === '/slow.js') setTimeout(answer, 300);
  else answer();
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
    view.on('page-log-report', (event, level, text) => {
      console.log(text);
      if (text.startsWith('error /missing.js') || text.startsWith('load /missing.js')) finish();
    });
    // A page process that ends before the last line fails the run here rather than hanging.
    view.once('page-process-closed', (event, code) => {
      if (done) return;
      console.log(`gone ${code}`);
      finish();
    });
    view.navigate(base + '/page.html');
  });
});
