// A page from a loopback server comes with `Content-Security-Policy: script-src 'self'` and a
// report address. Its own script (allowed: same origin) listens for securitypolicyviolation; its
// inline script is refused. This prints, once all three have come (the server's port written as
// PORT): the refusal as the page's console reported it, the event's fields as the page's listener
// saw them, and the report the server was posted.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = [
  '<title>policy</title>',
  '<script src="listen.js"></script>',
  '<script>window.inlineRan = true;</script>',
].join('\n');
const listen = [
  "document.addEventListener('securitypolicyviolation', (e) => {",
  '  console.log(JSON.stringify({ event: e.type, target: e.target.nodeName,',
  '    violatedDirective: e.violatedDirective, effectiveDirective: e.effectiveDirective,',
  '    blockedURI: e.blockedURI, documentURI: e.documentURI, disposition: e.disposition,',
  '    lineNumber: e.lineNumber, originalPolicy: e.originalPolicy,',
  '    inlineRan: window.inlineRan === true }));',
  '});',
].join('\n');
const policy = "script-src 'self'; report-uri /report";

let base = '';
const local = (text) => text.split(base).join('http://127.0.0.1:PORT');
const seen = {};
let done = false;
const finish = () => {
  if (done || !seen.refusal || !seen.event || !seen.report) return;
  done = true;
  print({ refusal: seen.refusal });
  print(seen.event);
  print(seen.report);
  server.close();
  app.quit();
};

const server = http.createServer((request, response) => {
  if (request.url === '/report') {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => {
      response.writeHead(204);
      response.end();
      let body;
      try {
        body = JSON.parse(Buffer.concat(chunks).toString('utf8'));
      } catch (error) {
        body = { unreadable: Buffer.concat(chunks).toString('utf8') };
      }
      seen.report = { method: request.method, type: request.headers['content-type'],
                      body: JSON.parse(local(JSON.stringify(body))) };
      finish();
    });
    return;
  }
  const script = request.url === '/listen.js';
  response.writeHead(200, { 'Content-Type': script ? 'text/javascript' : 'text/html',
                            'Content-Security-Policy': policy });
  response.end(script ? listen : page);
});

app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    base = `http://127.0.0.1:${server.address().port}`;
    const view = create({});
    view.on('page-log-report', (event, level, text) => {
      if (text.startsWith('{')) {
        seen.event = JSON.parse(local(text));
      } else if (text.includes('inline script was not run')) {
        seen.refusal = { level, directive: text.includes("script-src 'self'") };
      }
      finish();
    });
    view.once('page-process-closed', (event, code) => {
      if (done) return;
      print({ gone: code, seen });
      done = true;
      server.close();
      app.quit();
    });
    // A part that never comes fails the run with what did come, rather than hanging it.
    setTimeout(() => {
      if (done) return;
      print({ missing: true, seen });
      done = true;
      server.close();
      app.quit();
    }, 30000).unref();
    view.navigate(base + '/page.html');
  });
});
