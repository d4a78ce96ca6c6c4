// A page in a window with a caret right after a table on a line of editable content takes two
// Backspace keys from the desktop (scenario.json): the first selects the table, the second
// deletes it. The page prints the state after each key and the application quits.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 320, initialHeight: 200 });
  window.setCaption('loading');
  const container = new PageViewContainer({ pageOptions: { nodeIntegration: false } });
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page);
  page.on('page-log-report', (event, level, text) => {
    console.log(text);
    if (text.startsWith('second ')) app.quit();
  });
  page.on('frame-shown', (event, count) => {
    if (count === 1) window.setCaption('Backspace');
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
