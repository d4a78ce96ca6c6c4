// A page from a loopback server posts an ImageData to itself, clones an image bitmap with
// structuredClone, transfers it in a message to itself and tries the bitmap the transfer left
// behind. It prints each answer as a console line, which reaches the page view as
// a page-log-report event and is printed here as it came, one JSON line each; then the
// application quits.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = `<title>cloned images</title>
<script>
const report = (record) => console.log(JSON.stringify(record));
const next = (target) => new Promise((resolve) => target.addEventListener('message', (e) => resolve(e.data), { once: true }));
async function run() {
  const data = new ImageData(2, 1);
  data.data.set([1, 2, 3, 4, 5, 6, 7, 8]);
  const arriving = next(window);
  postMessage(data, '*');
  data.data[0] = 99;
  const posted = await arriving;
  report({ imageData: posted instanceof ImageData && posted !== data, size: [posted.width, posted.height],
           bytes: Array.from(posted.data).join() });

  const bitmap = await createImageBitmap(data);
  const clone = structuredClone(bitmap);
  report({ cloned: clone instanceof ImageBitmap && clone !== bitmap, size: [clone.width, clone.height],
           original: [bitmap.width, bitmap.height] });

  const received = next(window);
  postMessage({ picture: bitmap }, { targetOrigin: '*', transfer: [bitmap] });
  const message = await received;
  let reuse;
  try {
    postMessage(bitmap, '*');
    reuse = 'posted';
  } catch (error) {
    reuse = error.name;
  }
  report({ transferred: message.picture instanceof ImageBitmap, size: [message.picture.width, message.picture.height],
           left: [bitmap.width, bitmap.height], reuse });
  report({ done: true });
}
window.addEventListener('load', () => setTimeout(() => run().catch((error) => report({ error: String(error) })), 0));
</script>`;

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(page);
});

app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const view = create({});
    let done = false;
    const finish = () => {
      done = true;
      server.close();
      app.quit();
    };
    view.on('page-log-report', (event, level, text) => {
      console.log(text);
      if (text.startsWith('{"done"') || text.startsWith('{"error"')) finish();
    });
    // A page process that ends before the last report fails the run here rather than hanging.
    view.once('page-process-closed', (event, code) => {
      if (done) return;
      print({ gone: code });
      finish();
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/page.html`);
  });
});
