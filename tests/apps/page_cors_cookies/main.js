// Cookies on fetches of another origin: a loopback server sets a cookie for 127.0.0.1, then sends
// the page on to localhost (another origin), whose document loads three scripts from 127.0.0.1:
// without CORS, crossorigin=anonymous and crossorigin=use-credentials, and a fourth, anonymous,
// from localhost itself that the server redirects to 127.0.0.1. The server notes the Cookie
// header each script request came with; only the anonymous ones come without, the redirected one
// too.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');

const seen = {};
let port = 0;
const server = http.createServer((request, response) => {
  const name = request.url.slice(1);
  if (name === '') {
    response.writeHead(200, { 'Content-Type': 'text/html', 'Set-Cookie': 'seen=1; Path=/' });
    return response.end(`<script>location.href = 'http://localhost:${port}/page';</script>`);
  }
  if (name === 'page') {
    const from = `http://127.0.0.1:${port}/`;
    response.writeHead(200, { 'Content-Type': 'text/html' });
    return response.end(`<html><body>
<script src="${from}plain.js"></script>
<script crossorigin="anonymous" src="${from}anonymous.js"></script>
<script crossorigin="use-credentials" src="${from}credentials.js"></script>
<script crossorigin="anonymous" src="/hop.js"></script>
<script>pageChannel.post('loaded', String(window.ran));</script></body></html>`);
  }
  if (name === 'hop.js') {
    response.writeHead(302, { Location: `http://127.0.0.1:${port}/redirected.js` });
    return response.end();
  }
  seen[name.replace('.js', '')] = request.headers.cookie || 'none';
  response.writeHead(200, { 'Content-Type': 'text/javascript',
                            'Access-Control-Allow-Origin': request.headers.origin || '*',
                            'Access-Control-Allow-Credentials': 'true' });
  response.end(`window.ran = (window.ran || 0) + 1;`);
});

app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    port = server.address().port;
    const view = create({ partition: 'cors-cookies' });
    view.once('loaded', (event, ran) => {
      console.log(JSON.stringify({ ran, plain: seen.plain, anonymous: seen.anonymous,
                                   credentials: seen.credentials,
                                   redirected: seen.redirected }));
      server.close();
      app.quit();
    });
    view.navigate(`http://127.0.0.1:${port}/`);
  });
});
