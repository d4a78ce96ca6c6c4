// A page's cookies against a loopback server: its response sets a plain and an HttpOnly cookie,
// its script reads what it may, sets one cookie and tries to set or replace HttpOnly ones, and its
// next request carries what the store then holds; the session's cookie API shows the same store.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));
const sorted = (line) => (line || '').split('; ').filter(Boolean).sort().join(',');

const page = `<html><head><title>cookies</title></head><body><script>
const before = document.cookie;
document.cookie = 'fromScript=42; Path=/';
document.cookie = 'hidden=2; Path=/';
document.cookie = 'sneaky=1; HttpOnly';
pageChannel.post('cookies', before, document.cookie);
</script><script src="/next.js"></script></body></html>`;

let nextCookies = null;
const server = http.createServer((request, response) => {
  if (request.url === '/next.js') {
    nextCookies = request.headers.cookie;
    response.writeHead(200, { 'Content-Type': 'text/javascript' });
    return response.end('');
  }
  response.writeHead(200, { 'Content-Type': 'text/html',
                            'Set-Cookie': ['seen=1; Path=/', 'hidden=1; Path=/; HttpOnly'] });
  response.end(page);
});

app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const base = `http://127.0.0.1:${server.address().port}/`;
    const view = create({ partition: 'cookies' });
    let seen = null;
    view.once('cookies', (event, before, after) => { seen = { before, after }; });
    view.once('load-finished', () => setImmediate(() => {
      view.session.cookies.get({ url: base }, (error, list) => {
        print({ page: seen && { before: sorted(seen.before), after: sorted(seen.after) },
                nextRequest: sorted(nextCookies),
                session: list.map((cookie) => `${cookie.name}=${cookie.value}`).sort().join(',') });
        server.close();
        app.quit();
      });
    }));
    view.navigate(base);
  });
});
