// A page in a window (index.html) that reports, through its console, where it stands each time a
// finger lifts; this prints each report, one JSON line, and quits once the page said it is done
// for each of the scenario's lifted touches. The caption becomes "Scrollbar touch" once the page's
// first frame is shown, so the scenario's touches wait for the page to be on the screen. Run
// without a scenario, it quits at that first frame.
'use strict';
const fs = require('fs');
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
  let waiting = 0;
  if (process.env.KILN_DESKTOP_SCENARIO) {
    const { input } = JSON.parse(fs.readFileSync(process.env.KILN_DESKTOP_SCENARIO, 'utf8'));
    waiting = input.filter((entry) => entry.type === 'touch' && entry.phase === 'up').length;
  }
  page.on('page-log-report', (event, level, text) => {
    if (text !== 'done') return console.log(text);
    if (--waiting === 0) app.quit();
  });
  page.on('frame-shown', (event, count) => {
    if (count !== 1) return;
    window.setCaption('Scrollbar touch');
    if (!process.env.KILN_DESKTOP_SCENARIO) app.quit();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
