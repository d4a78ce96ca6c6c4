// Two pages from a loopback server whose style sheets import without end, each shown until its
// load event. Every sheet under /fan/ imports ten sheets of new names, so only the document's
// total of imported sheets stops it; every sheet under /chain/ imports one of a new name, so the
// depth of the chain stops it. For each page the application prints how many sheets the server
// served, the colour the page's own rule after its import still gives, and the console messages
// of refused imports (the server's address written as BASE).
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = (first) => `<!doctype html><style>@import url(${first}); #t{color:rgb(0,128,0)}</style>
<div id=t>t</div><script>
addEventListener('load', () => pageChannel.post('loaded', getComputedStyle(t).color));
</script>`;

const served = { fan: 0, chain: 0 };
const server = http.createServer((request, response) => {
  const match = /^\/(fan|chain)\/(\d+)\.css$/.exec(request.url);
  if (match === null) {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(page(request.url === '/fan.html' ? '/fan/0.css' : '/chain/0.css'));
    return;
  }
  const [, kind, number] = match;
  served[kind] += 1;
  const n = Number(number);
  const names = kind === 'fan' ? Array.from({ length: 10 }, (_, i) => n * 10 + i + 1) : [n + 1];
  response.writeHead(200, { 'Content-Type': 'text/css' });
  response.end(names.map((name) => `@import '/${kind}/${name}.css';`).join('\n') + ' p{}');
});

const kept = [];

// Shows `path` in a new view; resolves with the page's colour and its refusal messages once it
// loaded.
function show(base, path) {
  return new Promise((resolve) => {
    const view = create({});
    kept.push(view);
    const refusals = [];
    view.on('page-log-report', (event, level, text) => {
      if (text.startsWith('The style sheet ')) refusals.push(text.split(base).join('BASE/'));
    });
    view.once('loaded', (event, colour) => resolve({ colour, refusals }));
    view.navigate(base + path);
  });
}

app.on('ready', () => {
  server.listen(0, '127.0.0.1', async () => {
    const base = `http://127.0.0.1:${server.address().port}/`;
    const fan = await show(base, 'fan.html');
    // Which sheet is refused first depends on the order the answers arrive in.
    fan.refusals = fan.refusals.map((text) => text.replace(/fan\/\d+\.css/, 'fan/N.css'));
    print({ fan: { served: served.fan, ...fan } });
    const chain = await show(base, 'chain.html');
    print({ chain: { served: served.chain, ...chain } });
    server.close();
    app.quit();
  });
});
