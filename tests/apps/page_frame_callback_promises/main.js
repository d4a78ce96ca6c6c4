// A page from a loopback server, shown in a window, does nothing but wait, in its load handler,
// for a promise that an animation-frame callback resolves, twice. With no other task to come, the
// code after each await must still go on: the frame runs the callback's queued promise work. The
// page posts what it saw and the application prints it.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');
const print = (record) => console.log(JSON.stringify(record));

const page = `<!doctype html><body>x<script>
const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
addEventListener('load', async () => {
  const first = await frame();
  const second = await frame();
  // Frame times never go back; two frames close together may share one.
  pageChannel.post('record', { continued: true, later: second >= first });
});
</script>`;

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(page);
});

const kept = [];

app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    // A page shown in a window gets animation frames.
    const window = new DesktopWindow({ initialWidth: 400, initialHeight: 300 });
    const container = new PageViewContainer();
    const client = window.getClientBounds();
    container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
    window.setAttachedView(container);
    window.reveal();
    const view = container.pageView;
    kept.push(window, container, view);
    // A page process that ends early fails the run here rather than hanging.
    let left = 1;
    view.once('page-process-closed', (event, code) => {
      if (left === 0) return;
      print({ gone: code });
      app.quit();
    });
    view.on('record', (event, record) => {
      print(record);
      if (--left === 0) {
        server.close();
        app.quit();
      }
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/`);
  });
});
