// A page whose menu-list select stands at (10, 10), 100 x 20, in a window at the screen's corner
// (its client area starts at 8, 31). The scenario clicks the select, which opens its list under
// it, then clicks the list's second row (Banana, 60 pixels below the client area's top: the list
// starts at 31 and its rows are as tall as the select's font and four pixels). The page prints
// what its select heard once it changed, and the run ends.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 400, initialHeight: 300 });
  window.setFramePosition(0, 0);
  window.setCaption('Select list: loading');
  const container = new PageViewContainer();
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page);
  page.on('page-log-report', (event, level, text) => {
    console.log(text);
    app.quit();
  });
  // The scenario's clicks wait for the caption, so for the page on the screen.
  page.on('frame-shown', (event, count) => {
    if (count === 1) window.setCaption('Select list');
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
