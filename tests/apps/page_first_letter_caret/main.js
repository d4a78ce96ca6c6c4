// A page in a window shows a contenteditable paragraph that begins with a large first
// letter and reads the caret's offset through window.getSelection() after each
// arrow key the scenario types; the page prints one JSON line per step and the application quits
// after the last.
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
    if (count === 1) window.setCaption('First letter caret');
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
