// A wide page in a window (index.html) whose listeners report, through the page's console, the
// wheel and scroll events a sideways tilt of the wheel gives it; this prints each report as it
// comes, one JSON line. The window's caption becomes "Wheel across" once the page's first frame
// is shown, so the scenario's first tilt waits for the page to be on the screen, and "Tilted
// right" once the page scrolled for it, so the second tilt comes after that scroll; this quits
// once the page scrolled for the second one. Run without a scenario, it quits at the first frame.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

// What the application waits on is kept for as long as it runs.
const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 640, initialHeight: 400 });
  window.setCaption('loading');
  const container = new PageViewContainer({ pageOptions: { nodeIntegration: false } });
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page);
  let scrolls = 0;
  page.on('page-log-report', (event, level, text) => {
    if (text !== 'done') return console.log(text);
    scrolls += 1;
    if (scrolls === 1) window.setCaption('Tilted right');
    if (scrolls === 2) app.quit();
  });
  page.on('frame-shown', (event, count) => {
    if (count !== 1) return;
    window.setCaption('Wheel across');
    if (!process.env.KILN_DESKTOP_SCENARIO) app.quit();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
