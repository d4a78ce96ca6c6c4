// A page taller than its window (index.html, 2000 px in a view of 800 x 600), opened at its
// #part fragment: the page reports where the fragment scrolled it and how :target styled the
// band, scrolls its window to 500, reports the window's scroll position and inner size, and says
// it is ready; the window's caption then becomes "Page scrolling", which a desktop scenario's
// click waits for. The page reports the element the click hit, this prints every report as one
// JSON line, and quits after the click (or, run without a scenario, once the page is ready and
// its frame shown, leaving the desktop's state for the scenario to be made from).
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 816, initialHeight: 639 });
  window.setCaption('Page scrolling: loading');
  const container = new PageViewContainer();
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page);
  let ready = false;
  let shown = 0;
  const finish = () => {
    if (!process.env.KILN_DESKTOP_SCENARIO) app.quit();
  };
  page.on('page-log-report', (event, level, text) => {
    console.log(text);
    const report = JSON.parse(text);
    if (report.ready) {
      ready = true;
      // A frame drawn after the scroll is on the screen once the next one is shown.
      window.setCaption('Page scrolling');
      if (shown > 0) finish();
    }
    if (report.click !== undefined) setTimeout(() => app.quit(), 50);
  });
  page.on('frame-shown', (event, count) => {
    shown = count;
    if (ready) finish();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html') + '#part');
});
