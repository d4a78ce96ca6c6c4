// A page holds an input, an iframe with two inputs, a shadow host whose tree has an input, a slot
// showing the host's own input and another input, and a last input. Once the page loaded, the
// window takes the caption the scenario waits for; the scenario presses Tab seven times and then
// Shift+Tab three times. The page prints where each key left the focus: through the frame's
// document, the shadow tree and the slotted input in order, and back.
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
    if (text === 'ready') window.setCaption('Tab order');
    if (!text.startsWith('tabs ')) return;
    console.log(text);
    app.quit();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
