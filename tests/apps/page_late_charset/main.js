// Three documents served without a charset, each declaring ISO-8859-2 after 1,100 bytes of a
// comment, too late for the prescan. The first has the byte 0xFE before the declaration (a
// broken sequence in the default UTF-8, t with cedilla in ISO-8859-2): it is decoded again, so
// its early script runs twice. The second is ASCII throughout: the decoder switches in place and
// the early script runs once. A third, like the first without its early script, is decoded
// again as well. Each document's last script puts in its title the encoding it was
// read in and the code points of its paragraphs before and after the declaration.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const runs = new Map();
const page = (name, early, late) => Buffer.concat([
  Buffer.from('<!DOCTYPE html><p id="p">'), early,
  Buffer.from(`</p><script src="/early.js?page=${name}"></script><!--${'x'.repeat(1100)}-->` +
              `<meta charset="iso-8859-2"><p id="late">${late}</p><script>document.title = ` +
              'document.characterSet + " " + p.textContent.codePointAt(0).toString(16) + " " + ' +
              'late.textContent.codePointAt(0).toString(16);</script>', 'latin1'),
]);
const pages = { reread: page('reread', Buffer.from([0xFE]), '\xA3'),
                ascii: page('ascii', Buffer.from('a'), 'b'),
                // No script to wait for: the declaration is met while the commit's parsing runs.
                inline: Buffer.from(page('inline', Buffer.from([0xFE]), '\xA3').toString('latin1')
                  .replace(/<script src="[^"]*"><\/script>/, ''), 'latin1') };

const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://127.0.0.1');
  const name = url.searchParams.get('page');
  if (url.pathname === '/early.js') {
    runs.set(name, (runs.get(name) || 0) + 1);
    response.writeHead(200, { 'Content-Type': 'text/javascript' });
    return response.end('');
  }
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(pages[name]);
});

function load(name, base) {
  return new Promise((resolve) => {
    const view = create({});
    view.once('load-finished', () => setImmediate(() => {
      resolve({ page: name, title: view.getTitle(), earlyRuns: runs.get(name) || 0 });
    }));
    view.navigate(`${base}?page=${name}`);
  });
}

app.on('ready', () => {
  server.listen(0, '127.0.0.1', async () => {
    const base = `http://127.0.0.1:${server.address().port}/`;
    print(await load('reread', base));
    print(await load('ascii', base));
    print(await load('inline', base));
    server.close();
    app.quit();
  });
});
