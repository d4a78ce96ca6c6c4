// A page in a window for an outside inspection client (tests/apps/inspection_pick/drive.js) to
// highlight and pick a node of. The page is one large white box on white; the page says in its
// console when it hears a press, and the app counts those presses. The app's own loopback server
// answers the client: /colour?x=X&y=Y&not=RRGGBB the window's page pixel at (X, Y) once it is no
// longer that colour (or after a few seconds), /caption?text=T sets the window's caption (which the
// desktop scenario's input waits for), /presses the presses the page heard, /quit ends the app.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const print = (record) => console.log(JSON.stringify(record));

const kPage = '<!doctype html><title>Pick</title>' +
              '<body style="margin:0;background:#ffffff">' +
              '<div id="target" style="margin:20px;height:400px;background:#ffffff"></div>' +
              "<script>document.addEventListener('mousedown', () => console.log('pressed'));" +
              '</script></body>';

const kept = [];
let window;
let page;
let presses = 0;

// The colour at (x, y) of the view as rrggbb (the image's bytes are blue, green, red, alpha).
function colourAt(x, y) {
  return new Promise((resolve) => {
    page.captureView({ x, y, width: 1, height: 1 }, (shot) => {
      const bytes = shot.toBitmap();
      const hex = (value) => value.toString(16).padStart(2, '0');
      resolve(bytes.length < 4 ? '' : hex(bytes[2]) + hex(bytes[1]) + hex(bytes[0]));
    });
  });
}

// The colour once it differs from `not`: the window shows a change a frame or two after it is
// asked for.
async function changedColourAt(x, y, not) {
  let colour = await colourAt(x, y);
  for (let tries = 0; colour === not && tries < 80; ++tries) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    colour = await colourAt(x, y);
  }
  return colour;
}

const server = http.createServer(async (request, response) => {
  const url = new URL(request.url, 'http://127.0.0.1');
  const number = (name) => Number(url.searchParams.get(name));
  switch (url.pathname) {
    case '/':
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end(kPage);
      return;
    case '/colour':
      response.end(await changedColourAt(number('x'), number('y'), url.searchParams.get('not')));
      return;
    case '/caption':
      window.setCaption(url.searchParams.get('text'));
      response.end('ok');
      return;
    case '/presses':
      response.end(String(presses));
      return;
    case '/quit':
      response.end('bye');
      server.close();
      app.quit();
      return;
  }
  response.writeHead(404);
  response.end();
});

app.on('ready', () => {
  window = new DesktopWindow({ title: 'Inspected', initialWidth: 800, initialHeight: 600 });
  page = window.pageView;
  kept.push(window, page);
  page.on('page-log-report', (event, level, text) => {
    if (text === 'pressed') ++presses;
  });
  server.listen(0, '127.0.0.1', () => {
    const base = `http://127.0.0.1:${server.address().port}`;
    page.once('load-finished', () => print({ loaded: base + '/', server: server.address().port }));
    page.navigate(base + '/');
  });
});
