// Pages from a loopback server hold iframes whose documents come from the same server or from a
// second one (another port, so another origin). Each frame's request sends the referrer its
// referrerpolicy attribute gives, or without one its document's policy (a meta element's on the
// second page); the servers record the Referer fields they got, printed with the first server's
// address written A and the second's B.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');

// name, referrerpolicy (null: none), server of the frame's document.
const frames = [
  ['plain', null, 'A'],
  ['none', 'no-referrer', 'A'],
  ['origin', 'origin', 'A'],
  ['sameElsewhere', 'same-origin', 'B'],
  ['sameHere', 'same-origin', 'A'],
  ['strictElsewhere', 'strict-origin-when-cross-origin', 'B'],
  ['plainElsewhere', null, 'B'],
  ['unknownKeyword', 'sometimes', 'A'],
];
const bases = {};
const seen = new Map();
const short = (text) => text.replace(bases.A, 'A/').replace(bases.B, 'B/');

function pageOf(path) {
  if (path === '/meta') {
    return `<meta name="referrer" content="origin"><iframe src="${bases.A}meta-frame"></iframe>`;
  }
  return frames.map(([name, policy, server]) =>
    `<iframe ${policy === null ? '' : `referrerpolicy="${policy}" `}src="${bases[server]}${name}">` +
    '</iframe>').join('');
}

function serve(request, response) {
  const path = request.url;
  if (path === '/page' || path === '/meta') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    return response.end(pageOf(path));
  }
  seen.set(path.slice(1), request.headers.referer === undefined ? 'none'
                                                                  : short(request.headers.referer));
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end('<p>frame');
  if (seen.size === frames.length && path !== '/meta-frame') {
    for (const [name] of frames) console.log(name, seen.get(name));
    view.navigate(bases.A + 'meta');
  } else if (path === '/meta-frame') {
    console.log('metaOrigin', seen.get('meta-frame'));
    servers.forEach((server) => server.close());
    app.quit();
  }
}

const servers = [http.createServer(serve), http.createServer(serve)];
let view = null;
app.on('ready', () => {
  let listening = 0;
  servers.forEach((server, index) => server.listen(0, '127.0.0.1', () => {
    bases[index === 0 ? 'A' : 'B'] = `http://127.0.0.1:${server.address().port}/`;
    if (++listening < 2) return;
    view = create({});
    view.navigate(bases.A + 'page');
  }));
});
