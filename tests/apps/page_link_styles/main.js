// A page with two links drawn as blocks, in a window: one names the document itself (a visited
// link), the other another address (unvisited, as nothing records visits here). The visited one
// is calc(50% + 10px) wide. Once the window has shown a frame with both, the application captures
// the view and prints the colours at chosen points: the visited link in its :visited colour up to
// its calculated width, the other in its :link colour; then it quits.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const print = (record) => console.log(JSON.stringify(record));

const kPage = 'data:text/html,<html><head><title>Links</title><style>' +
              'a{display:block;height:20px} a:link{background:%233366cc}' +
              ' a:visited{background:%23cc3322}</style></head>' +
              '<body style="margin:0;background:white">' +
              '<a href="" style="width:calc(50%25 + 10px)"></a>' +
              '<a href="https://elsewhere.example/"></a></body></html>';

// The colour at (x, y) of an image as #rrggbb (the bitmap's bytes are blue, green, red, alpha).
function colourAt(shot, x, y) {
  const { width } = shot.getSize();
  const bytes = shot.toBitmap();
  const at = (y * width + x) * 4;
  const hex = (value) => value.toString(16).padStart(2, '0');
  return '#' + hex(bytes[at + 2]) + hex(bytes[at + 1]) + hex(bytes[at]);
}

const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ title: 'Links', initialWidth: 400, initialHeight: 300 });
  const page = window.pageView;
  kept.push(window, page);
  const capture = () => new Promise((resolve) => page.captureView(resolve));
  const report = (shot) => {
    const edge = Math.floor(shot.getSize().width / 2) + 10;
    print({
      visited: [colourAt(shot, 5, 10), colourAt(shot, edge - 1, 10), colourAt(shot, edge + 1, 10)],
      unvisited: [colourAt(shot, 5, 30), colourAt(shot, edge + 1, 30)],
    });
    app.quit();
  };
  // Frames may come before layout: each frame shown after the load is captured until one holds
  // both links.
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
    if (colourAt(shot, 5, 30) !== '#ffffff' && colourAt(shot, 5, 10) !== '#ffffff') {
      done = true;
      report(shot);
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
