// A page from a loopback server loads fonts from script once it has loaded: FontFace.load() of
// a served font file, of a missing one (answered 404) and of a data URL holding the same file,
// then document.fonts.load() of a family an @font-face rule of the page serves and of one whose
// file is missing. Each promise settles (the missing ones reject) with the page process alive;
// the page posts what each gave, then answers one more message, and the application prints both.
// A box 10ch wide in the sheet's family reads its width before that family loads (measured with
// the fallback font) and after (measured with the loaded face, whose characters are an em wide).
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const font = fs.readFileSync(path.join(__dirname, '..', '..', 'fonts', 'kiln_test_squares.ttf'));
const dataUrl = 'data:font/ttf;base64,' + font.toString('base64');

const page = `<!doctype html><style>
@font-face{font-family:Sheet; src:url(/sheet.ttf)}
@font-face{font-family:SheetMissing; src:url(/sheet-missing.ttf)}
#wide{font:20px Sheet; width:10ch; height:1px}
</style><body>x<div id=wide></div><script>
const settled = (promise, show) => promise.then((value) => 'resolved ' + show(value),
                                                (error) => 'rejected ' + error.name);
addEventListener('load', async () => {
  const face = (name, source) => settled(new FontFace(name, source).load(), (f) => f.status);
  const list = (font) => settled(document.fonts.load(font), (faces) => faces.length);
  const wide = () => getComputedStyle(document.getElementById('wide')).width;
  const before = wide();
  const setServed = await list('10px Sheet');
  pageChannel.post('results', {
    served: await face('Served', 'url(/squares.ttf)'),
    missing: await face('Missing', 'url(/missing.ttf)'),
    data: await face('Data', 'url(${dataUrl})'),
    setServed,
    // The fallback font's width depends on the installed fonts: only its difference is checked.
    width: [before === '200px' ? before : 'other', wide()],
    setMissing: await list('10px SheetMissing'),
  });
});
pageChannel.on('ping', (event) => pageChannel.post('pong', document.fonts.size));
</script>`;

const asked = [];
const server = http.createServer((request, response) => {
  asked.push(request.url);
  if (request.url === '/') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(page);
  } else if (request.url === '/squares.ttf' || request.url === '/sheet.ttf') {
    response.writeHead(200, { 'Content-Type': 'font/ttf' });
    response.end(font);
  } else {
    response.writeHead(404, { 'Content-Type': 'text/plain' });
    response.end('missing');
  }
});

const kept = [];

app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const view = create({});
    kept.push(view);
    view.once('results', (event, results) => {
      print(results);
      view.once('pong', (event, size) => {
        print({ alive: true, faces: size, asked: asked.slice(1).sort() });
        server.close();
        app.quit();
      });
      view.relay(false, 'ping', []);
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/`);
  });
});
