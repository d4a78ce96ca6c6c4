// Shows tests/apps/view_scrollbars/index.html, a page larger than its window both ways (with a
// box that scrolls its own overflow), and
// prints the page's reports as JSON lines. The caption becomes "View scrollbars" once the page's
// first frame is shown, so the scenario's presses wait for the page to be on the screen; once the
// page says the presses are done, the next frame shown ends the run (the desktop dump then holds
// the picture of the scrolled page and its scrollbars). Without a scenario it quits at the first
// frame.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 520, initialHeight: 560 });
  window.setCaption('View scrollbars: loading');
  const container = new PageViewContainer();
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  container.setResizeBehaviour({ followWidth: true, followHeight: true });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page);
  let done = false;
  page.on('page-log-report', (event, level, text) => {
    if (text === 'done') {
      done = true;
      return;
    }
    console.log(text);
  });
  page.on('frame-shown', (event, count) => {
    if (count === 1) {
      window.setCaption('View scrollbars');
      if (!process.env.KILN_DESKTOP_SCENARIO) app.quit();
    }
    if (done) app.quit();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
