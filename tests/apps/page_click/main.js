// A page whose boxes report the mouse events they hear through the page's console
// (index.html); this prints each report as it comes, one JSON line, and quits once the page says
// it is done and a frame after the window's resize has been shown. The window's caption becomes "Page click" once the page's first frame is shown, so
// a desktop scenario's presses wait for the page to be on the screen. Run without a scenario, it
// quits at that first frame: with --layout-record and KILN_DESKTOP_DUMP_DIR, that run leaves the
// layout record and the desktop's state that tests/desktop/make_click_scenario.js makes the
// scenario's points from.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

// A window, icon or menu whose script object is collected closes or stops reporting: the
// application keeps what it waits on for as long as it runs.
const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 640, initialHeight: 400 });
  window.setCaption('Page click: loading');
  const container = new PageViewContainer();
  // The container fills the client area and follows its size, so the page's view starts at the
  // client origin.
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  container.setResizeBehaviour({ followWidth: true, followHeight: true });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page);
  // Once the page is done and the window has repainted, the number of frames shown so far
  // (repaints of a frame already shown do not count); then the window is made narrower, which the page shows in a new frame, and
  // the count once that frame is shown.
  let shown = 0;
  let resized = false;
  page.on('page-log-report', (event, level, text) => {
    if (text !== 'done') {
      console.log(text);
      return;
    }
    // The window repaints its client area over a new backdrop: the page's frame is painted
    // again, but it is no new frame shown.
    window.setBackdropColor('#204060');
    setTimeout(() => {
      console.log(JSON.stringify({ framesShown: shown }));
      resized = true;
      window.setFrameSize(480, 400);
    }, 100);
  });
  page.on('frame-shown', (event, count) => {
    shown = count;
    if (count === 1) {
      window.setCaption('Page click');
      if (!process.env.KILN_DESKTOP_SCENARIO) app.quit();
    }
    if (resized) {
      console.log(JSON.stringify({ framesShown: shown }));
      app.quit();
    }
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
