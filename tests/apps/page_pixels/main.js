// A styled page in a window of 800 x 600, then of 400 x 600: it waits for the page's frames at
// each size, prints one line per step and quits. Run with --layout-record and
// KILN_DESKTOP_DUMP_DIR; tests/desktop/check_page_pixels.js then checks the dump's picture of the
// window against the layout records of the first and the last frame.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

// A window or page view whose script object is collected closes: the application keeps them
// for as long as it runs.
const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 800, initialHeight: 600 });
  const container = new PageViewContainer();
  // The container fills the client area, so the whole page's view shows in the window.
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  container.setResizeBehaviour({ followWidth: true, followHeight: true });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page);
  // Steps follow the frames the window shows, never a timer: once the page has loaded and a
  // frame of it is shown, the window is made narrower; once a frame after that is shown, the
  // application quits.
  let loaded = false;
  let shown = 0;
  let shownAtResize = -1;
  const step = () => {
    if (!loaded || shown === 0) return;
    if (shownAtResize < 0) {
      shownAtResize = shown;
      console.log(`loaded: ${page.getTitle()}`);
      window.setFrameSize(400, 600);
    } else if (shown > shownAtResize) {
      console.log('resized');
      app.quit();
    }
  };
  page.on('frame-shown', (event, count) => {
    shown = count;
    step();
  });
  page.once('load-finished', () => {
    loaded = true;
    step();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
