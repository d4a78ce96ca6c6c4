// Shows tests/apps/page_line_truncation/index.html, lines cut short with ellipses, and prints the
// page's reports as JSON lines. The caption becomes "Page line truncation" once the page's first frame
// is shown, so the scenario's presses wait for the page to be on the screen; once the page says
// the presses are done the run ends (the desktop dump then holds the page's picture, which the
// presses do not change). Without a scenario it quits at the first frame.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 520, initialHeight: 420 });
  window.setCaption('Page line truncation: loading');
  const container = new PageViewContainer();
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  container.setResizeBehaviour({ followWidth: true, followHeight: true });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page);
  page.on('page-log-report', (event, level, text) => {
    if (text === 'done') {
      app.quit();
      return;
    }
    console.log(text);
  });
  page.on('frame-shown', (event, count) => {
    if (count !== 1) return;
    window.setCaption('Page line truncation');
    if (!process.env.KILN_DESKTOP_SCENARIO) app.quit();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
