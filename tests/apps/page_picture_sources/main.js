// A page from a loopback server, in a view of a window, holds a picture whose source asks for
// (min-width: 600px): in the 400px view its img loads narrow.png (2 x 1); when the main process
// widens the view to 800px the source's condition flips and the img loads wide.png (4 x 1), and
// narrowed again it loads narrow.png. Each step waits, in a promise, for the img's load event. An img without a source but with alt text shows that text (its box has a width), one
// without alt text has none; a meter and two progress bars give their values. One JSON line per
// report, then the application quits.
'use strict';
const http = require('http');
const zlib = require('zlib');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');
const print = (record) => console.log(JSON.stringify(record));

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
// A grey PNG one pixel high and `width` pixels wide.
function makePng(width) {
  const raw = Buffer.from([0, ...new Array(width * 3).fill(128)]);
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(1, 4);
  header[8] = 8;  // bits per channel
  header[9] = 2;  // truecolour
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
                        chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(raw)),
                        chunk('IEND', Buffer.alloc(0))]);
}
const images = { '/wide.png': makePng(4), '/narrow.png': makePng(2) };

const page = `<body style="margin: 0">
<picture><source media="(min-width: 600px)" srcset="wide.png"><img id="chosen" src="narrow.png"></picture>
<p><img id="alt" alt="No picture here"> <img id="bare"></p>
<meter id="meter" min="0" max="10" low="2" high="8" optimum="9" value="7"></meter>
<progress id="progress" value="3" max="4"></progress><progress id="indeterminate"></progress>
<script>
const report = (record) => console.log(JSON.stringify(record));
const chosen = document.getElementById('chosen');
const chosenNow = (label) => report({ [label]: [chosen.currentSrc.replace(/^.*\\//, ''), chosen.naturalWidth] });
// The main process resizes the view when asked; the img's next load is the other image's.
const resizeAndWait = (width, label) => new Promise((resolve) => {
  chosen.addEventListener('load', () => { chosenNow(label); resolve(); }, { once: true });
  pageChannel.post('resize', width);
});
async function run() {
  chosenNow('narrowView');
  const width = (id) => document.getElementById(id).getBoundingClientRect().width;
  report({ altShown: width('alt') > 0, bareWidth: width('bare') });
  const meter = document.getElementById('meter');
  const progress = document.getElementById('progress');
  const indeterminate = document.getElementById('indeterminate');
  report({ meter: [meter.value, meter.low, meter.high, meter.optimum, width('meter') > 0],
           progress: [progress.value, progress.position, indeterminate.position] });
  await resizeAndWait(800, 'wideView');
  await resizeAndWait(400, 'narrowAgain');
  report({ done: true });
}
window.addEventListener('load', () => setTimeout(() => run().catch((error) => report({ error: String(error) })), 0));
</script>`;

const server = http.createServer((request, response) => {
  const image = images[request.url];
  if (image !== undefined) {
    response.writeHead(200, { 'Content-Type': 'image/png' });
    response.end(image);
    return;
  }
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(page);
});

const kept = [];
app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const window = new DesktopWindow({ initialWidth: 1000, initialHeight: 700 });
    const container = new PageViewContainer();
    container.setPlacement({ x: 0, y: 0, width: 400, height: 300 });
    window.setAttachedView(container);
    window.reveal();
    const view = container.pageView;
    kept.push(window, container, view);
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
    view.on('resize', (event, width) => container.setPlacement({ x: 0, y: 0, width, height: 300 }));
    // A page process that ends before the last report fails the run here rather than hanging.
    view.once('page-process-closed', (event, code) => {
      if (done) return;
      print({ gone: code });
      finish();
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/page.html`);
  });
});
