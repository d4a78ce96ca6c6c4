// Shows index.html in a window; the scenario types "ab" into its focused field. The page prints
// what its inputs report as JSON lines, then "done", and the application quits.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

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
  page.on('page-log-report', (event, level, text) => {
    if (text === 'done') {
      app.quit();
      return;
    }
    console.log(text);
  });
  page.on('frame-shown', (event, count) => {
    if (count === 1) window.setCaption('Input values');
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
