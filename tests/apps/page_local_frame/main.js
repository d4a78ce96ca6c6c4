// A page from a loopback server holds two iframes: one naming a local file next to this script,
// one naming another page of the same server. The local file is refused (the page's console
// says so, and no frame is made for it); the other frame loads. The page reports the frames its
// window counts once it loaded.
'use strict';
const http = require('http');
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');

const local = 'file://' + path.join(__dirname, 'local.html');
const page = `<!doctype html><title>Local frame</title>
<iframe id=local src="${local}"></iframe><iframe id=near src="/near"></iframe><script>
addEventListener('load', () => {
  const near = document.getElementById('near').contentDocument;
  console.log('frames ' + frames.length + ' ' + (near ? near.body.textContent : 'none'));
});
</script>`;

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(request.url === '/near' ? '<p>near</p>' : page);
});

const kept = [];
app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const window = new DesktopWindow({ title: 'Local frame', initialWidth: 400, initialHeight: 300 });
    const view = window.pageView;
    kept.push(window, view);
    view.on('page-log-report', (event, level, text) => {
      console.log(text.replace(local, 'LOCAL'));
      if (!text.startsWith('frames ')) return;
      server.close();
      app.quit();
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/`);
    window.reveal();
  });
});
