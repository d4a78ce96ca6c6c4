// A page in a window whose boxes have background images: one of the page's own files, one the
// application serves under a scheme of its own, and one that does not exist; and a box whose
// generated content is the served image, a box of its 4 x 4 pixels. Once the window has shown a
// frame with the images drawn, the application captures the view and prints the colour in the
// middle of each box (and beside the generated image), then quits; with KILN_DESKTOP_DUMP_DIR
// set the window's picture is left behind for tests/desktop/check_background_images.js.
'use strict';
const fs = require('fs');
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { fromPartition } = process._linkedBinding('partition');
const schemes = process._linkedBinding('schemes');
const print = (record) => console.log(JSON.stringify(record));

schemes.declareSchemesToRuntime(['kilnimages']);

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
  const served = fs.readFileSync(path.join(__dirname, 'served.png'));
  const asked = [];
  fromPartition('').protocol.handleSchemeWithBuffer(
    'kilnimages',
    (request, answer) => {
      asked.push(request.url);
      answer({ mimeType: 'image/png', data: served });
    },
    (error) => {
      if (error !== null) print({ registered: error.message });
      open(asked);
    });
});

function open(asked) {
  const window = new DesktopWindow({ title: 'Backgrounds', initialWidth: 200, initialHeight: 120 });
  const page = window.pageView;
  kept.push(window, page);
  const capture = () => new Promise((resolve) => page.captureView(resolve));
  const colours = (shot) => ({
    file: colourAt(shot, 20, 10),
    served: colourAt(shot, 20, 30),
    missing: colourAt(shot, 20, 50),
    generated: colourAt(shot, 2, 62),
    besideGenerated: colourAt(shot, 8, 62),
  });
  let done = false;
  const report = (shot) => {
    done = true;
    print({ colours: colours(shot), asked });
    app.quit();
  };
  // Each frame shown after the load is captured until one shows both images; a frame comes
  // when an image arrives.
  let loaded = false;
  let busy = false;
  let shownMeanwhile = false;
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
    const seen = colours(shot);
    if (seen.file === '#20a040' && seen.served === '#c08020' && seen.generated === '#c08020') {
      report(shot);
    } else if (shownMeanwhile) {
      attempt();
    }
  };
  // Should an image never arrive, the last capture is printed after a while so that the
  // failure shows what the window showed.
  setTimeout(async () => {
    if (done) return;
    print({ unfinished: colours(await capture()), asked });
    app.exit(1);
  }, 20000).unref();
  page.on('frame-shown', attempt);
  page.once('load-finished', () => {
    loaded = true;
    attempt();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
  window.reveal();
}
