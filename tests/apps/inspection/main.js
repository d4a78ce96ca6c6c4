// A page view for an inspection client to drive (tests/apps/inspection/drive.js): the view
// loads /first from this app's own server, the app prints the server's port and waits; when the
// client asks for /go, the view loads /second and the app prints how that load ended and quits.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

function load(view, url) {
  return new Promise((resolve) => {
    const done = (result) => {
      view.removeListener('load-finished', finished);
      view.removeListener('loading-error', failed);
      resolve(result);
    };
    const finished = () => done(['finished']);
    const failed = (event, code) => done(['failed', code]);
    view.on('load-finished', finished);
    view.on('loading-error', failed);
    view.navigate(url);
  });
}

let view;
let base;
const server = http.createServer(async (request, response) => {
  if (request.url === '/go') {
    response.end('going');
    const second = await load(view, base + '/second');
    print({ second });
    server.close();
    app.quit();
    return;
  }
  response.writeHead(200, { 'Content-Type': 'text/html' });
  // A styled element (with a hover rule) for the style domain, a float with a shape for the box model, and a script that keeps inserting into the body and
  // counting in an attribute of the styled element, so that a client following the tree sees
  // insertions and attribute changes.
  response.end(`<title>${request.url}</title><style>p.hi { color: red }</style>` +
               '<style>p.hi:hover { color: blue }</style>' +
               '<p class="hi">styled</p><div id="shaped" style="float: left; width: 40px; ' +
               'height: 40px; shape-outside: inset(5px); shape-margin: 3px"></div>' +
               '<script>let tick = 0; setInterval(() => { ' +
               "document.body.appendChild(document.createElement('i')); " +
               "document.querySelector('p.hi').setAttribute('data-tick', String(++tick)); " +
               '}, 200);</script>');
});

app.on('ready', () => {
  server.listen(0, '127.0.0.1', async () => {
    base = `http://127.0.0.1:${server.address().port}`;
    view = create({ partition: 'inspected' });
    const first = await load(view, base + '/first');
    print({ first, server: server.address().port });
  });
});
