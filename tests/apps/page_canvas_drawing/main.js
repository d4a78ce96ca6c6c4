// A page in a window with a 100 x 50 canvas at its top-left corner on white. Its script fills a
// 20 x 20 square of #3366cc at (10, 10), reports the canvas's box and its toDataURL() answer;
// this script reads the PNG's size from its header. Once the window shows a frame with the square
// painted, the application captures the view and prints the colours inside the square, in the
// canvas beside it (left transparent, so the page's white) and below the canvas; then it quits.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const print = (record) => console.log(JSON.stringify(record));

const kPage = 'data:text/html,<html><head><title>Canvas</title></head>' +
              '<body style="margin:0;background:white">' +
              '<canvas id="c" width="100" height="50" style="display:block"></canvas><script>' +
              'const canvas = document.getElementById("c");' +
              'const g = canvas.getContext("2d");' +
              'g.fillStyle = "%233366cc"; g.fillRect(10, 10, 20, 20);' +
              'const box = canvas.getBoundingClientRect();' +
              'console.log(JSON.stringify({ box: [box.width, box.height],' +
              ' url: canvas.toDataURL(), again: canvas.getContext("2d") === g }));' +
              '</script></body></html>';

// The size a PNG's header gives, or null when the bytes are no PNG.
function pngSize(bytes) {
  if (bytes.length < 24 || bytes.toString('latin1', 1, 4) !== 'PNG' ||
      bytes.toString('latin1', 12, 16) !== 'IHDR') {
    return null;
  }
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

function colourAt(shot, x, y) {
  const { width } = shot.getSize();
  const bytes = shot.toBitmap();
  const at = (y * width + x) * 4;
  const hex = (value) => value.toString(16).padStart(2, '0');
  return '#' + hex(bytes[at + 2]) + hex(bytes[at + 1]) + hex(bytes[at]);
}

const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ title: 'Canvas', initialWidth: 400, initialHeight: 300 });
  const page = window.pageView;
  kept.push(window, page);
  page.on('page-log-report', (event, level, text) => {
    const record = JSON.parse(text);
    const prefix = 'data:image/png;base64,';
    const png = record.url.startsWith(prefix)
      ? pngSize(Buffer.from(record.url.slice(prefix.length), 'base64')) : record.url;
    print({ box: record.box, png, sameContext: record.again });
  });
  const capture = () => new Promise((resolve) => page.captureView(resolve));
  let loaded = false;
  let busy = false;
  let shownMeanwhile = false;
  let done = false;
  const attempt = async () => {
    if (!loaded || done) return;
    if (busy) {
      shownMeanwhile = true;
      return;
    }
    busy = true;
    shownMeanwhile = false;
    const shot = await capture();
    busy = false;
    if (colourAt(shot, 20, 20) === '#3366cc') {
      done = true;
      print({ square: colourAt(shot, 20, 20), canvas: colourAt(shot, 60, 40),
              below: colourAt(shot, 20, 55) });
      app.quit();
    } else if (shownMeanwhile) {
      attempt();
    }
  };
  page.on('frame-shown', attempt);
  page.once('load-finished', () => {
    loaded = true;
    attempt();
  });
  page.navigate(kPage);
});
