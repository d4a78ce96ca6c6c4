// A page from a loopback server whose sheets import sheets that are answered late: a style
// element imports a sheet that imports a late one, a style element added by script imports a late
// one, and a link's sheet imports a late one. At the window's load the page reports the colour
// each late sheet gives and how many style and link load events came before; the application
// prints that and how many late sheets the server had answered by then.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');

// The script comes first: nothing after it waits for the sheets, so the parser finishes at once
// and only the load event is left to wait for them.
const page = `<!doctype html><script>
let loads = 0;
const count = (element) => element.addEventListener('load', () => loads += 1);
const added = document.createElement('style');
added.textContent = '@import url(/late-c.css);';
count(added);
document.head.append(added);
addEventListener('DOMContentLoaded', () => [inline, link].forEach(count));
addEventListener('load', () => pageChannel.post('loaded', {
  colours: [a, b, c, d].map((element) => getComputedStyle(element).color).join(' '),
  loads,
}));
</script>
<style id=inline>@import url(/outer.css);</style>
<link id=link rel=stylesheet href=/linked.css>
<div id=a>a</div><div id=b>b</div><div id=c>c</div><div id=d>d</div>`;

// Each sheet is answered after its delay in milliseconds; the link's late sheet comes well before
// the style elements' ones, so the link's wait alone does not cover theirs.
const sheets = {
  '/outer.css': { delay: 0, text: '@import url(/late-a.css); #b { color: rgb(0, 0, 2) }' },
  '/late-a.css': { delay: 600, text: '#a { color: rgb(0, 0, 1) }' },
  '/late-c.css': { delay: 600, text: '#c { color: rgb(0, 0, 3) }' },
  '/linked.css': { delay: 0, text: '@import url(/late-d.css);' },
  '/late-d.css': { delay: 100, text: '#d { color: rgb(0, 0, 4) }' },
};
let lateAnswered = 0;
const server = http.createServer((request, response) => {
  const sheet = sheets[request.url];
  if (sheet === undefined) {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(page);
    return;
  }
  const answer = () => {
    if (sheet.delay > 0) lateAnswered += 1;
    response.writeHead(200, { 'Content-Type': 'text/css' });
    response.end(sheet.text);
  };
  setTimeout(answer, sheet.delay);
});

const kept = [];

app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const view = create({});
    kept.push(view);
    view.once('loaded', (event, report) => {
      console.log(JSON.stringify({ lateAnswered, ...report }));
      server.close();
      app.quit();
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/index.html`);
  });
});
