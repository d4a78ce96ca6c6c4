// A running page, with the script runtime and without it, fetches from a loopback server the
// test starts: its own origin's resources (127.0.0.1) and another origin's (localhost, the same
// server), one letting the page read it and one not. Each check prints its name and answer.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');

let port = 0;
const page = () => `<html><head>
<meta http-equiv="Content-Security-Policy" content="connect-src 'self' http://localhost:${port}">
</head><body><script>
const other = 'http://localhost:${port}';
const refusal = (promise) => promise.then(() => 'resolved', (e) => e.constructor.name);
const checks = {
  json: async () => {
    const r = await fetch('/data.json');
    const body = await r.json();
    const again = await refusal(r.text());
    return r.ok && r.status === 200 && r.statusText === 'OK' && r.type === 'basic' &&
        r.headers.get('x-note') === 'n' && r.headers.get('set-cookie') === null &&
        body.a === 1 && r.bodyUsed && again === 'TypeError' && r.url.endsWith('/data.json');
  },
  text: async () => (await fetch('text')).text().then((t) => t === 'h\\u00e9llo'),
  bytes: async () => {
    const buffer = await (await fetch(new Request('/bytes'))).arrayBuffer();
    return buffer instanceof ArrayBuffer && new Uint8Array(buffer).join() === '0,1,255';
  },
  missing: async () => {
    const r = await fetch('/missing');
    return r.status + ' ' + r.ok + ' ' + r.statusText;
  },
  corsOpen: async () => {
    const r = await fetch(other + '/open');
    return r.type + ' ' + r.headers.get('x-shown') + ' ' + r.headers.get('x-hidden') + ' ' +
        (await r.text());
  },
  corsClosed: () => refusal(fetch(other + '/closed')),
  noCors: async () => {
    const r = await fetch(other + '/closed', { mode: 'no-cors' });
    return r.type + ' ' + r.status + ' "' + (await r.text()) + '"';
  },
  sameOrigin: () => refusal(fetch(other + '/open', { mode: 'same-origin' })),
  policy: () => refusal(fetch('http://localhost:1/refused')),
  method: () => refusal(fetch('/text', { method: 'TRACE' })),
  post: async () => (await fetch('/echo', { method: 'POST', body: 'x',
                                            headers: { 'X-K': 'v' } })).text(),
  put: async () => {
    const r = await fetch(new Request('/echo', { method: 'put', body: 'j',
                                                 headers: { 'Content-Type': 'application/json' } }));
    return r.status + '/' + (await r.text());
  },
  preflight: async () => (await fetch(other + '/open-echo', { method: 'PUT', body: 'y',
                                                             headers: { 'X-K': 'w' } })).text(),
  unallowed: async () => {
    const answer = await refusal(fetch(other + '/closed-echo', { method: 'DELETE' }));
    return answer + '/' + (await (await fetch('/closed-count')).text());
  },
  badAddress: () => refusal(fetch('http://[')),
  immutable: async () => {
    const r = await fetch('/text');
    try { r.headers.set('x-a', '1'); } catch (e) { return e.constructor.name; }
    return 'changed';
  },
  interfaces: async () => {
    const made = new Response('hi', { status: 201, headers: { 'X-A': '1' } });
    const headers = new Headers([['b', '2'], ['A', '1'], ['a', '3']]);
    const request = new Request('/x', { method: 'post', body: 'y', headers });
    const range = (() => { try { new Response('', { status: 99 }); } catch (e) {
      return e.constructor.name; } })();
    return made.status === 201 && made.headers.get('x-a') === '1' &&
        made.headers.get('content-type') === 'text/plain;charset=UTF-8' &&
        (await made.text()) === 'hi' && request.method === 'POST' &&
        request.url === location.origin + '/x' && (await request.text()) === 'y' &&
        [...headers].join(';') === 'a,1, 3;b,2' && Response.error().type === 'error' &&
        range === 'RangeError' && (await Response.json({ k: 2 }).json()).k === 2 &&
        headers instanceof Headers && made instanceof Response && request instanceof Request;
  },
};
(async () => {
  const answers = [];
  for (const [name, check] of Object.entries(checks)) {
    let answer;
    try { answer = await check(); } catch (e) { answer = 'threw ' + e; }
    answers.push(name + ':' + answer);
  }
  console.log(answers.join(' '));
})();
</script></body></html>`;

// Requests other than the preflight that reached /closed-echo, whose preflight allows nothing.
let closedArrivals = 0;
const server = http.createServer((request, response) => {
  const send = (status, headers, body) => {
    response.writeHead(status, headers);
    response.end(body);
  };
  // The echoes answer with the method, the body and the fields the page set.
  if (request.url.endsWith('-echo') || request.url === '/echo') {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => {
      const echo = [request.method, Buffer.concat(chunks).toString(),
                    request.headers['x-k'] || '-',
                    (request.headers['content-type'] || '-').split(';')[0]];
      if (request.url === '/echo') return send(200, { 'Content-Type': 'text/plain' }, echo.join(' '));
      const open = request.url === '/open-echo';
      if (request.method === 'OPTIONS') {
        return send(204, open ? { 'Access-Control-Allow-Origin': '*',
                                  'Access-Control-Allow-Methods': 'PUT',
                                  'Access-Control-Allow-Headers': 'x-k' } : {}, '');
      }
      if (!open) ++closedArrivals;
      return send(200, { 'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': '*' },
                  echo.slice(0, 3).join(' '));
    });
    return;
  }
  switch (request.url) {
    case '/page': return send(200, { 'Content-Type': 'text/html' }, page());
    case '/data.json':
      return send(200, { 'Content-Type': 'application/json', 'X-Note': 'n',
                         'Set-Cookie': 'kept=1' }, '{"a": 1}');
    case '/text': return send(200, { 'Content-Type': 'text/plain; charset=utf-8' }, 'h\u00e9llo');
    case '/bytes':
      return send(200, { 'Content-Type': 'application/octet-stream' }, Buffer.from([0, 1, 255]));
    case '/open':
      return send(200, { 'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': '*',
                         'Access-Control-Expose-Headers': 'X-Shown', 'X-Shown': 'y',
                         'X-Hidden': 'z' }, 'open');
    case '/closed': return send(200, { 'Content-Type': 'text/plain' }, 'closed');
    case '/closed-count': return send(200, { 'Content-Type': 'text/plain' }, String(closedArrivals));
    default: return send(404, { 'Content-Type': 'text/plain' }, 'none here');
  }
});

const views = [{ name: 'runtime', options: {} }, { name: 'sandboxed', options: { sandbox: true } }];
const kept = [];
const next = () => {
  const entry = views.shift();
  if (!entry) {
    server.close();
    app.quit();
    return;
  }
  const view = create(entry.options);
  kept.push(view);
  // The page's policy writes its refusal to the console too; the answers are the line that
  // starts with the first check's name.
  let answered = false;
  view.on('page-log-report', (event, level, text) => {
    if (answered || !String(text).startsWith('json:')) return;
    answered = true;
    console.log(entry.name + ' ' + text);
    next();
  });
  view.navigate(`http://127.0.0.1:${port}/page`);
};
app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    port = server.address().port;
    next();
  });
});
