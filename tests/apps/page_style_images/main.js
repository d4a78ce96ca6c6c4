// A page from a loopback server whose style names one served image in four places: a background
// (from a sheet in a folder of its own, so the URL resolves against the sheet), a list marker, a
// border image and generated content; each use asks under its own query, so each is fetched.
// At its load event the page logs what getComputedStyle reads of the properties its own sheet
// sets (and of user-select), whether or not the linked sheet has arrived yet, and once the linked
// sheet has loaded, the background it sets. Once a frame shows all four images, the application
// captures the view and prints, per use, how many pixels of the image's colour its area holds,
// and the paths the server was asked for, then quits.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const print = (record) => console.log(JSON.stringify(record));

const image = fs.readFileSync(path.join(__dirname, 'served.png'));  // 4 x 4 of #c08020

const sheet = `#background { background: url(../served.png?background) rgb(0, 0, 255); }`;
const page = `<!doctype html><html><head><title>Style images</title>
<link rel="stylesheet" href="/sheets/style.css"><style>
body { margin: 0; background: white; font: 10px/10px monospace; color: white; }
div, ul { width: 40px; height: 20px; margin: 0; }
#list { padding: 0 0 0 20px; list-style-image: url(/served.png?list); }
#edge { width: 30px; height: 10px; border: 5px solid black; user-select: none;
        border-image: url(/served.png?edge) 1 / 5px stretch; }
#generated { height: auto; font-size: 2px; }
#generated::before { content: url(/served.png?content); }
</style></head><body>
<div id="background"></div><ul id="list"><li>x</li></ul><div id="edge"></div>
<div id="generated"></div>
<script>
// The linked sheet has arrived once the document lists both sheets.
const sheet = () => new Promise(function poll(resolve) {
  if (document.styleSheets.length === 2) resolve();
  else requestAnimationFrame(() => poll(resolve));
});
addEventListener('load', async () => {
  const style = (id, pseudo) => getComputedStyle(document.getElementById(id), pseudo);
  const local = (text) => text.split(location.origin).join('ORIGIN').replace(/"/g, "'");
  const atLoad = {
    list: local(style('list').listStyleImage),
    edge: local(style('edge').borderImageSource),
    content: local(style('generated', '::before').content),
    userSelect: [style('edge').userSelect, style('list').userSelect],
  };
  await sheet();
  console.log(JSON.stringify({ atLoad, background: local(style('background').backgroundImage) }));
});
</script></body></html>`;

const asked = [];
const server = http.createServer((request, response) => {
  asked.push(request.url);
  if (request.url === '/') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(page);
  } else if (request.url === '/sheets/style.css') {
    response.writeHead(200, { 'Content-Type': 'text/css' });
    response.end(sheet);
  } else if (request.url.startsWith('/served.png?')) {
    response.writeHead(200, { 'Content-Type': 'image/png' });
    response.end(image);
  } else {
    response.writeHead(404, { 'Content-Type': 'text/plain' });
    response.end('missing');
  }
});

// How many pixels of the image's colour a rectangle of the capture holds (the bitmap's bytes are
// blue, green, red, alpha).
function countImageColour(shot, left, top, right, bottom) {
  const { width } = shot.getSize();
  const bytes = shot.toBitmap();
  let count = 0;
  for (let y = top; y < bottom; ++y) {
    for (let x = left; x < right; ++x) {
      const at = (y * width + x) * 4;
      if (bytes[at + 2] === 0xc0 && bytes[at + 1] === 0x80 && bytes[at] === 0x20) ++count;
    }
  }
  return count;
}

// The boxes stand one under the other: the background 40 x 20, the list 20 px of which the
// marker sits left of its 20 px padding, the border image's 40 x 20 box, then the generated image.
const areas = (shot) => ({
  background: countImageColour(shot, 0, 0, 60, 20),
  list: countImageColour(shot, 0, 20, 20, 40),
  edge: countImageColour(shot, 0, 40, 60, 60),
  generated: countImageColour(shot, 0, 60, 60, 70),
});
const allShown = (seen) => Object.values(seen).every((count) => count > 0);

const kept = [];
app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const window = new DesktopWindow({ title: 'Style images', initialWidth: 200, initialHeight: 120 });
    const view = window.pageView;
    kept.push(window, view);
    const capture = () => new Promise((resolve) => view.captureView(resolve));
    let computed = null;
    let loaded = false;
    let done = false;
    let busy = false;
    let shownMeanwhile = false;
    const finish = (seen) => {
      done = true;
      print({ computed, painted: seen, asked: asked.slice().sort() });
      server.close();
      app.quit();
    };
    // Each frame shown after the load is captured until one shows every image (a frame comes
    // when an image arrives).
    const attempt = async () => {
      if (!loaded || computed === null || done) return;
      if (busy) {
        shownMeanwhile = true;
        return;
      }
      busy = true;
      shownMeanwhile = false;
      const seen = areas(await capture());
      busy = false;
      if (allShown(seen)) {
        finish(seen);
      } else if (shownMeanwhile) {
        attempt();
      }
    };
    setTimeout(async () => {
      if (done) return;
      print({ unfinished: areas(await capture()), computed, asked });
      app.exit(1);
    }, 20000).unref();
    view.once('page-log-report', (event, level, text) => {
      computed = JSON.parse(text);
      attempt();
    });
    view.on('frame-shown', attempt);
    view.once('load-finished', () => {
      loaded = true;
      attempt();
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/`);
    window.reveal();
  });
});
