// A page from a loopback server with style sheets in sets: a sheet without a title always
// applies; the first titled sheet names the preferred set, so its sheets apply and a sheet (link
// or style element) titled for another set does not; an alternate sheet applies only once script
// enables it, whatever its title. The page logs what getComputedStyle reads of a probe after
// each step and which sheets the document lists, and the application prints it.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');

const sheets = {
  '/always.css': '#probe { color: rgb(1, 2, 3); }',
  '/plain.css': '#probe { width: 10px; }',
  '/plain-more.css': '#probe { min-height: 4px; }',
  '/other.css': '#probe { width: 20px; height: 20px; }',
  '/large.css': '#probe { width: 30px; }',
};
const page = `<!doctype html><html><head><title>Sheet sets</title>
<link rel="stylesheet" href="/always.css">
<link rel="stylesheet" href="/plain.css" title="Plain">
<link rel="stylesheet" href="/other.css" title="Other">
<link rel="stylesheet" href="/plain-more.css" title="Plain">
<link id="large" rel="alternate stylesheet" href="/large.css" title="Large">
<style title="Other">#probe { max-width: 5px; }</style>
</head><body><div id="probe"></div><script>
// The probe is read once every link's sheet is there (each check waits a frame at a time).
const once = (ready) => new Promise(function poll(resolve) {
  if (ready()) resolve();
  else requestAnimationFrame(() => poll(resolve));
});
addEventListener('load', async () => {
  const probe = document.getElementById('probe');
  const read = () => {
    const style = getComputedStyle(probe);
    return [style.color, style.width, style.height, style.minHeight, style.maxWidth].join(' ');
  };
  const links = Array.from(document.querySelectorAll('link:not(#large)'));
  await once(() => links.every((link) => link.sheet !== null));
  const before = read();
  // Script turns the alternate on through its disabled attribute: set, then taken away.
  const large = document.getElementById('large');
  large.disabled = true;
  large.disabled = false;
  await once(() => large.sheet !== null);
  console.log(JSON.stringify({
    before,
    enabled: read(),
    titles: Array.from(document.styleSheets, (sheet) => sheet.title).join(','),
  }));
});
</script></body></html>`;

const server = http.createServer((request, response) => {
  if (request.url === '/') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(page);
  } else if (sheets[request.url] !== undefined) {
    response.writeHead(200, { 'Content-Type': 'text/css' });
    response.end(sheets[request.url]);
  } else {
    response.writeHead(404, { 'Content-Type': 'text/plain' });
    response.end('missing');
  }
});

const kept = [];
app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const window = new DesktopWindow({ title: 'Sheet sets', initialWidth: 200, initialHeight: 100 });
    const view = window.pageView;
    kept.push(window, view);
    view.once('page-log-report', (event, level, text) => {
      console.log(text);
      server.close();
      app.quit();
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/`);
    window.reveal();
  });
});
