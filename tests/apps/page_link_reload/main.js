// A page shown in a window without the script runtime (index.html) changes a link element's
// href after the window's load and prints its answers as one console line, which reaches the page
// view as a page-log-report event; printed here, then the application quits.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 640, initialHeight: 400 });
  const container = new PageViewContainer({ pageOptions: { nodeIntegration: false } });
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page);
  page.once('page-log-report', (event, level, text) => {
    console.log(text);
    app.quit();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
