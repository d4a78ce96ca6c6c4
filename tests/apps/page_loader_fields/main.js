// A page from a loopback server reads the header fields of the load that brought it: its
// document.referrer is the referrer the navigation gave (the Referer its request sent, which the
// server saw too) and its document.lastModified the Last-Modified its response carried; a page
// whose response has none reads the time it was loaded instead (not the server's date).
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = `<body><script>
pageChannel.post('fields', document.referrer, document.lastModified);
</script>`;

const sent = [];
const server = http.createServer((request, response) => {
  sent.push(request.headers.referer || null);
  const headers = { 'Content-Type': 'text/html' };
  if (request.url === '/dated') headers['Last-Modified'] = 'Tue, 01 Jun 2021 10:20:30 GMT';
  response.writeHead(200, headers);
  response.end(page);
});

app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const base = `http://127.0.0.1:${server.address().port}/`;
    const view = create({});
    view.once('fields', (event, referrer, modified) => {
      print({ referrer, modified, sent: sent[0] });
      view.once('fields', (event, later, undated) => {
        print({ referrer: later, undatedNotFromHeader: undated !== '06/01/2021 10:20:30' });
        server.close();
        app.quit();
      });
      view.navigate(base + 'undated');
    });
    view.navigate(base + 'dated', { referrerLink: 'https://from.example/list' });
  });
});
