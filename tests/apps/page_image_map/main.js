// A page whose image uses a map of areas, two of them links (index.html); the desktop scenario
// (scenario.json) clicks each area with the mouse. This prints each report of the page as it
// comes, one JSON line, and quits once the page says it is done. Run without a scenario, it quits
// once the page is shown.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 400, initialHeight: 420 });
  window.setCaption('Page image map: loading');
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
    window.setCaption('Page image map');
    if (!process.env.KILN_DESKTOP_SCENARIO) app.quit();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
