// A page (index.html, 3000 px in a view of 800 x 600) observes a target 1000 px down with an
// intersection observer, scrolls it half into view, wholly into view and out again, each step
// after the observer reported the one before; then it removes a subtree holding an iframe, whose
// frame goes (its document hides its page, becomes hidden and unloads first). This prints every report of the page as one JSON line
// and quits once the page is done.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 816, initialHeight: 639 });
  const container = new PageViewContainer();
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page);
  page.on('page-log-report', (event, level, text) => {
    console.log(text);
    if (JSON.parse(text).done) app.quit();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
