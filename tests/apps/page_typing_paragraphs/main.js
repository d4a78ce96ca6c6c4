// A page in a window shows a contenteditable paragraph and a list; the scenario types letters and
// Enter into them on the desktop, and the page prints its markup after each key as one JSON line
// (Enter splits the paragraph, ends a list item with a new one, and leaves the list from an empty
// item); the application quits after the last.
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
    if (!text.startsWith('{')) return;
    console.log(text);
    if (JSON.parse(text).step === 'done') app.quit();
  });
  page.on('frame-shown', (event, count) => {
    if (count === 1) window.setCaption('Typing paragraphs');
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
