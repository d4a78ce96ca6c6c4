// A running page with the script runtime speaks http to a loopback server the test starts over the
// runtime's own sockets (its socket binding, on which its network modules are built; the page has
// no module loader of its own), not the window's fetch: a GET, then a POST with a body after the
// first answer, each started from a task of the window's own while the page is idle, so each
// answer comes only if the work the runtime defers to its tick queue runs and its loop hears the
// socket. The page prints the status lines and bodies.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');

let port = 0;
const page = () => `<html><body><script>
const { TCP, TCPConnectWrap, constants } = process.binding('tcp_wrap');
const { WriteWrap, streamBaseState, kReadBytesOrError, kArrayBufferOffset } =
    process.binding('stream_wrap');
// Writes one request on a fresh connection and resolves with the whole answer (the server closes
// the connection after it).
const ask = (request) => new Promise((resolve, reject) => {
  const handle = new TCP(constants.SOCKET);
  let heard = '';
  handle.onread = (buffer) => {
    const count = streamBaseState[kReadBytesOrError];
    if (count > 0) {
      heard += Buffer.from(buffer, streamBaseState[kArrayBufferOffset], count).toString();
      return;
    }
    handle.close();
    resolve(heard);
  };
  const connecting = new TCPConnectWrap();
  connecting.oncomplete = (status) => {
    if (status < 0) {
      handle.close();
      reject(new Error('connect failed: ' + status));
      return;
    }
    const writing = new WriteWrap();
    writing.handle = handle;
    writing.oncomplete = () => {};
    writing.async = false;
    handle.writeLatin1String(writing, request);
    handle.readStart();
  };
  // The runtime's network modules connect from its tick queue; so does this.
  process.nextTick(() => {
    const failed = handle.connect(connecting, '127.0.0.1', ${port});
    if (failed) reject(new Error('connect refused: ' + failed));
  });
});
// Each request starts from a task of the window's own (not a callback of the runtime), once the
// runtime has told the page that the document is parsed: nothing of the runtime's is under way.
const later = (start) => new Promise((resolve) => setTimeout(() => resolve(start()), 0));
const shown = (answer) => {
  const [head, body] = answer.split('\\r\\n\\r\\n');
  return head.split('\\r\\n')[0].replace(/ /g, '_') + '=' + body;
};
process.once('document-end', async () => {
  const answers = [];
  try {
    answers.push('get:' + shown(await later(() => ask('GET /hello HTTP/1.0\\r\\n\\r\\n'))));
    answers.push('post:' + shown(await later(() => ask(
        'POST /echo HTTP/1.0\\r\\nContent-Length: 2\\r\\n\\r\\nxy'))));
  } catch (e) {
    answers.push('threw ' + e);
  }
  console.log('answers ' + answers.join(' '));
});
</script></body></html>`;

const server = http.createServer((request, response) => {
  if (request.url === '/page') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    return response.end(page());
  }
  let body = '';
  request.on('data', (chunk) => body += chunk);
  request.on('end', () => {
    response.writeHead(200, { 'Content-Type': 'text/plain' });
    response.end(request.method + ' ' + request.url + ' ' + body);
  });
});

app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    port = server.address().port;
    const view = create({ nodeIntegration: true });
    globalThis.kept = view;
    view.on('page-log-report', (event, level, text) => {
      if (!String(text).startsWith('answers ')) return;
      console.log(String(text));
      server.close();
      app.quit();
    });
    view.navigate(`http://127.0.0.1:${port}/page`);
  });
});
