// A page from a loopback server makes image bitmaps with createImageBitmap: from an img element
// whose PNG the server serves, from a blob of the same bytes, and from the first bitmap with a
// crop and a resize. It prints each answer as a console line, which reaches the page view as a
// page-log-report event and is printed here as it came, one JSON line each; then the application
// quits.
'use strict';
const http = require('http');
const zlib = require('zlib');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

// A 3 x 2 PNG of opaque pixels: red, green, blue over white, grey, black.
function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; ++k) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return (crc ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}
function makePng() {
  const rows = [[[255, 0, 0], [0, 255, 0], [0, 0, 255]], [[255, 255, 255], [128, 128, 128], [0, 0, 0]]];
  const raw = Buffer.concat(rows.map((row) => Buffer.from([0, ...row.flat()])));
  const header = Buffer.alloc(13);
  header.writeUInt32BE(3, 0);
  header.writeUInt32BE(2, 4);
  header[8] = 8;  // bits per channel
  header[9] = 2;  // truecolour
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
                        chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(raw)),
                        chunk('IEND', Buffer.alloc(0))]);
}
const png = makePng();

const page = `<title>bitmaps</title>
<img id="picture" src="image.png">
<script>
const report = (record) => console.log(JSON.stringify(record));
const failure = (error) => (error === null ? 'null' : error.name);
const bytes = Uint8Array.from(atob('${png.toString('base64')}'), (c) => c.charCodeAt(0));
async function run() {
  const img = document.getElementById('picture');
  const fromImage = await createImageBitmap(img);
  report({ image: [fromImage.width, fromImage.height], natural: [img.naturalWidth, img.naturalHeight] });
  const fromBlob = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
  report({ blob: [fromBlob.width, fromBlob.height] });
  const cropped = await createImageBitmap(fromImage, 1, 0, 2, 2, { resizeWidth: 4 });
  report({ cropped: [cropped.width, cropped.height] });
  for (const [name, make] of [
    ['zeroWidthCrop', () => createImageBitmap(img, 0, 0, 0, 2)],
    ['zeroResize', () => createImageBitmap(img, { resizeHeight: 0 })],
  ]) {
    try {
      await make();
      report({ [name]: 'resolved' });
    } catch (error) {
      report({ [name]: failure(error) });
    }
  }
  fromImage.close();
  let closedSource;
  try {
    await createImageBitmap(fromImage);
    closedSource = 'resolved';
  } catch (error) {
    closedSource = failure(error);
  }
  report({ closed: [fromImage.width, fromImage.height], closedSource });
  report({ done: true });
}
window.addEventListener('load', () => setTimeout(() => run().catch((error) => report({ error: String(error) })), 0));
</script>`;

const server = http.createServer((request, response) => {
  if (request.url === '/image.png') {
    response.writeHead(200, { 'Content-Type': 'image/png' });
    response.end(png);
    return;
  }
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
