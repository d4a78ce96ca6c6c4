// A page from a loopback server whose one link fills its view: it downloads /file under the name
// x.txt and pings /p. The desktop scenario clicks it once the page is on the screen. The session's
// 'item-starting' listener saves the item in a scratch folder under the name the item offers; the
// server records the ping. Once both arrived the application prints what the server saw and where
// the bytes went, and quits.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<!doctype html><title>Links</title>
<style>html, body { margin: 0; height: 100%; } a { display: block; height: 100%; }</style>
<a href="/file" download="x.txt" ping="/p">save</a>`;
const body = 'the file\n';

const seen = {};
let finish = null;
const maybeDone = () => {
  if (seen.ping !== undefined && seen.saved !== undefined && finish) finish();
};
const server = http.createServer((request, response) => {
  let received = '';
  request.on('data', (chunk) => { received += chunk; });
  request.on('end', () => {
    if (request.url === '/') {
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end(page);
    } else if (request.url === '/file') {
      response.writeHead(200, { 'Content-Type': 'text/plain' });
      response.end(body);
    } else if (request.url === '/p') {
      const base = `http://127.0.0.1:${server.address().port}`;
      const text = (value) => (value === undefined ? null : value.replace(base, ''));
      seen.ping = {
        method: request.method,
        type: request.headers['content-type'] || null,
        body: received,
        from: text(request.headers['ping-from']),
        to: text(request.headers['ping-to']),
        cookie: request.headers.cookie || null,
      };
      response.writeHead(204);
      response.end();
      maybeDone();
    } else {
      response.writeHead(404);
      response.end();
    }
  });
});

const kept = [];
app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const base = `http://127.0.0.1:${server.address().port}/`;
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kiln-link-download-'));
    const window = new DesktopWindow({ initialWidth: 600, initialHeight: 500 });
    window.setFramePosition(0, 0);
    window.setCaption('Link download: loading');
    const container = new PageViewContainer();
    const client = window.getClientBounds();
    container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
    window.setAttachedView(container);
    window.reveal();
    const view = container.pageView;
    kept.push(window, container, view);
    view.session.on('item-starting', (event, item) => {
      const name = item.getFilename();
      item.setSavePath(path.join(scratch, name));
      item.on('done', (doneEvent, state) => {
        const saved = item.getSavePath();
        seen.saved = { name, state, url: item.getURL().replace(base, '/'),
                       whole: fs.readFileSync(saved, 'latin1') === body };
        maybeDone();
      });
    });
    finish = () => {
      console.log(JSON.stringify(seen.ping));
      console.log(JSON.stringify(seen.saved));
      fs.rmSync(scratch, { recursive: true, force: true });
      server.close();
      app.quit();
    };
    view.on('frame-shown', (event, count) => {
      if (count === 1) window.setCaption('Link download');
    });
    view.navigate(base);
  });
});
