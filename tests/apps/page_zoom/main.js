// The page view's zoom in a running page: once a first page has loaded, the application sets the
// view's zoom factor to 2 and loads a page of the same site with one 100px-wide box of #3366cc on
// white. That page logs the box's computed width and whether its scripts saw the zoom's pixel
// ratio; once the window shows the box, the application captures the view and counts the box's
// pixels across one of its rows (the native pixel order of the image's bitmap is blue, green,
// red, alpha). It prints one line and quits.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');

const kFirst = 'data:text/html,<title>First</title>';
const kBox = 'data:text/html,' + encodeURIComponent(
    '<title>Box</title><body style="margin:0;background:white">' +
    '<div id=box style="width:100px;height:40px;background:#3366cc"></div><script>' +
    'console.log(JSON.stringify({ computed: getComputedStyle(document.getElementById("box")).width,' +
    ' ratio: matchMedia("(resolution: 2dppx)").matches }));</script></body>');

// The pixels of row `y` of an image that are #3366cc.
function boxPixelsInRow(shot, y) {
  const { width } = shot.getSize();
  const bytes = shot.toBitmap();
  let count = 0;
  for (let x = 0; x < width; ++x) {
    const at = (y * width + x) * 4;
    if (bytes[at + 2] === 0x33 && bytes[at + 1] === 0x66 && bytes[at] === 0xcc) ++count;
  }
  return count;
}

const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ title: 'Zoom', initialWidth: 400, initialHeight: 300 });
  const page = window.pageView;
  kept.push(window, page);
  const capture = () => new Promise((resolve) => page.captureView(resolve));
  let logged = null;
  let boxLoaded = false;
  let busy = false;
  let shownMeanwhile = false;
  let done = false;
  // Each frame the window shows once the box's page loaded is captured until one holds the box.
  const attempt = async () => {
    if (!boxLoaded || logged === null || done) return;
    if (busy) {
      shownMeanwhile = true;
      return;
    }
    busy = true;
    shownMeanwhile = false;
    const width = boxPixelsInRow(await capture(), 10);
    busy = false;
    if (width > 0) {
      done = true;
      const factor = Math.round(page.readZoomFactor() * 1000) / 1000;
      console.log(JSON.stringify({ factor, ...logged, deviceWidth: width }));
      app.quit();
    } else if (shownMeanwhile) {
      attempt();
    }
  };
  page.on('page-log-report', (event, level, text) => {
    logged = JSON.parse(text);
    attempt();
  });
  page.on('frame-shown', attempt);
  page.once('load-finished', () => {
    // The zoom is kept for the page's site, so the page loaded next shows at it from the start.
    page.setZoomFactor(2);
    page.once('load-finished', () => {
      boxLoaded = true;
      attempt();
    });
    page.navigate(kBox);
  });
  page.navigate(kFirst);
  window.reveal();
});
