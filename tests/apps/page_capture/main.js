// A page with one 120 x 60 box of #3366cc at its top-left corner on white, in a window, and a
// 10 x 10 square at (200, 100) whose colour the page's script changes every 30 ms. Once the
// window has shown a frame of the box, the application captures the whole view and an area that
// cuts the box's corner, and takes one frame of a frame subscription; each prints which colours
// it holds at chosen points (the native pixel order of an image's bitmap is blue, green, red,
// alpha; a frame's buffer is red, green, blue, unused). Then a subscription to the repainted
// parts only takes one frame, which is the square alone, and the application quits.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const print = (record) => console.log(JSON.stringify(record));

const kPage = 'data:text/html,<html><head><title>Box</title></head>' +
              '<body style="margin:0;background:white">' +
              '<div style="width:120px;height:60px;background:%233366cc"></div>' +
              '<div id="square" style="position:absolute;left:200px;top:100px;width:10px;' +
              'height:10px;background:red"></div><script>let on = false; setInterval(() => {' +
              ' on = !on; document.getElementById("square").style.background =' +
              ' on ? "lime" : "red"; }, 30);</script></body></html>';

// The colour at (x, y) of an image as #rrggbb.
function colourAt(shot, x, y) {
  const { width } = shot.getSize();
  const bytes = shot.toBitmap();
  const at = (y * width + x) * 4;
  const hex = (value) => value.toString(16).padStart(2, '0');
  return '#' + hex(bytes[at + 2]) + hex(bytes[at + 1]) + hex(bytes[at]);
}

function describe(shot, points) {
  return { size: shot.getSize(), colours: points.map(([x, y]) => colourAt(shot, x, y)) };
}

// The same for a frame's buffer of `area`'s size.
function describeFrame(buffer, area, points) {
  const hex = (value) => value.toString(16).padStart(2, '0');
  const colour = ([x, y]) => {
    const at = (y * area.width + x) * 4;
    return '#' + hex(buffer[at]) + hex(buffer[at + 1]) + hex(buffer[at + 2]);
  };
  return { size: { width: area.width, height: area.height }, at: [area.x, area.y],
           packed: buffer.length === area.width * area.height * 4, colours: points.map(colour) };
}

const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ title: 'Capture', initialWidth: 400, initialHeight: 300 });
  const page = window.pageView;
  kept.push(window, page);
  const capture = (...area) => new Promise((resolve) => page.captureView(...area, resolve));
  // The next frame the page paints (only its repainted part with `changedOnly`); the
  // subscription ends from inside its own callback.
  const frame = (changedOnly, points) => new Promise((resolve) => {
    page.startFrameSubscription(changedOnly, (buffer, area) => {
      page.endFrameSubscription();
      resolve(describeFrame(buffer, area, points));
    });
  });
  const report = async (whole) => {
    // Inside the box, its last pixel, the first pixel right of it and below it.
    const points = [[60, 30], [119, 59], [120, 30], [60, 60]];
    print({ whole: describe(whole, points) });
    // An area from (100, 40): its top-left 20 x 20 pixels are the box's corner.
    print({ area: describe(await capture({ x: 100, y: 40, width: 40, height: 40 }),
                           [[0, 0], [19, 19], [20, 0], [0, 20]]) });
    print({ frame: await frame(false, points) });
    // The square changes between red and lime: its 10 x 10 pixels are all the page repaints.
    const changed = await frame(true, [[0, 0], [9, 9]]);
    const square = ['#ff0000', '#00ff00'];
    print({ changed: { size: changed.size, at: changed.at, packed: changed.packed,
                       square: changed.colours.every((c) => square.includes(c)) } });
    app.quit();
  };
  // The window shows frames as the page paints them: the first may come before the box is laid
  // out. Once the page has loaded, each frame the window shows is captured until one holds the
  // box (the page paints it once its layout has run).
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
    const whole = await capture();
    busy = false;
    if (colourAt(whole, 60, 30) === '#3366cc') {
      done = true;
      report(whole);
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
  window.reveal();
});
