// A page from a loopback server asks a 3 x 2 canvas for blobs with toBlob: PNG, JPEG at quality
// 0.8, an unknown type (which gives PNG), WebP (encoded on a pool thread) and, from a canvas of
// width 0, nothing. The page decodes
// each blob again with createImageBitmap and sends its bytes back as a data URL; this script
// reads the PNG's pixels itself (its chunks, inflated and unfiltered) and checks the JPEG's
// markers and the WebP's file header. Every answer is printed as one JSON line; then the application quits.
'use strict';
const http = require('http');
const zlib = require('zlib');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

// The RGBA pixel (x, y) of an 8-bit RGBA or RGB PNG, or null when the file is not one.
function pngPixel(bytes, x, y) {
  let offset = 8;
  let width = 0;
  let channels = 0;
  const data = [];
  while (offset + 8 <= bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      if (body[8] !== 8) return null;
      channels = body[9] === 6 ? 4 : body[9] === 2 ? 3 : 0;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  if (channels === 0) return null;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  let previous = Buffer.alloc(stride);
  let row = null;
  for (let line = 0; line <= y; ++line) {
    const filter = raw[line * (stride + 1)];
    row = Buffer.from(raw.subarray(line * (stride + 1) + 1, (line + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? row[i - channels] : 0;
      const up = previous[i];
      const corner = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = left;
      else if (filter === 2) add = up;
      else if (filter === 3) add = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - corner);
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      row[i] = (row[i] + add) & 255;
    }
    previous = row;
  }
  const pixel = [...row.subarray(x * channels, (x + 1) * channels)];
  return channels === 3 ? [...pixel, 255] : pixel;
}

const page = `<title>blobs</title>
<canvas id="picture" width="3" height="2"></canvas>
<canvas id="empty" width="0"></canvas>
<script>
const report = (record) => console.log(JSON.stringify(record));
const blobOf = (canvas, ...args) => new Promise((resolve) => canvas.toBlob(resolve, ...args));
// The reader's answer is taken in a timer task, whose end runs the promise reactions.
const dataUrlOf = (blob) => new Promise((resolve) => {
  const reader = new FileReader();
  reader.onload = () => setTimeout(() => resolve(reader.result), 0);
  reader.readAsDataURL(blob);
});
async function run() {
  const canvas = document.getElementById('picture');
  for (const [name, args] of [['png', ['image/png']], ['jpeg', ['image/jpeg', 0.8]],
                              ['unknown', ['image/x-unknown']], ['webp', ['image/webp', 0.5]]]) {
    const blob = await blobOf(canvas, ...args);
    const bitmap = await createImageBitmap(blob);
    const url = await dataUrlOf(blob);
    report({ [name]: { type: blob.type, size: [bitmap.width, bitmap.height],
                       bytes: url.slice(url.indexOf(',') + 1) } });
  }
  report({ empty: await blobOf(document.getElementById('empty'), 'image/png') });
  let notAFunction;
  try {
    canvas.toBlob('not a function');
    notAFunction = 'no error';
  } catch (error) {
    notAFunction = error.name;
  }
  report({ notAFunction, size: [canvas.width, canvas.height] });
  report({ done: true });
}
window.addEventListener('load', () => setTimeout(() => run().catch((error) => report({ error: String(error) })), 0));
</script>`;

// Lines about blobs carry their bytes: they are replaced by what the bytes show.
function describe(text) {
  let record;
  try {
    record = JSON.parse(text);
  } catch (error) {
    return text;
  }
  const [name] = Object.keys(record);
  const blob = record[name];
  if (blob === null || typeof blob !== 'object' || !('bytes' in blob)) return text;
  const bytes = Buffer.from(blob.bytes, 'base64');
  delete blob.bytes;
  if (blob.type === 'image/png') blob.pixel = pngPixel(bytes, 2, 1);
  if (blob.type === 'image/webp') {
    blob.riff = bytes.toString('latin1', 0, 4) === 'RIFF' && bytes.toString('latin1', 8, 12) === 'WEBP';
  }
  if (blob.type === 'image/jpeg') {
    blob.markers = bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[bytes.length - 2] === 0xff &&
                   bytes[bytes.length - 1] === 0xd9;
  }
  return JSON.stringify(record);
}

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
      console.log(describe(text));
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
