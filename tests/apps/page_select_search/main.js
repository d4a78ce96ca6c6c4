// A page shown in a window lets the desktop's keys choose an option of a list box by typing: the
// scenario clicks the window, types b three times in quick succession (banana, then the next
// option starting with b, whose text starts with white space, then banana again), waits, types c
// (a new search, matched without regard to case) and presses Tab. The page prints the option
// chosen after each key once the focus moved on; that line is printed here and the application
// quits.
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
    if (!text.startsWith('search ')) return;
    console.log(text);
    app.quit();
  });
  page.on('frame-shown', (event, count) => {
    if (count === 1) window.setCaption('Search');
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
