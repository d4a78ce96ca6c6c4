// A page whose editable paragraph the desktop scenario double-clicks: the page runs the bold
// command twice over the selected word and prints the markup each time, then asks for undo,
// which this application gives through the page view's undo() twice; the page prints the markup
// after each. An undo that changes nothing within two seconds is printed as such and ends the
// run. The window's caption becomes "Styling bold" at the page's first frame, so the scenario's
// input waits for the page.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 420, initialHeight: 120 });
  window.setCaption('loading');
  const container = new PageViewContainer({ pageOptions: { nodeIntegration: false } });
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page);
  let undos = 0;
  let waiting = null;
  page.on('page-log-report', (event, level, text) => {
    if (waiting !== null) {
      clearTimeout(waiting);
      waiting = null;
    }
    if (text !== 'undo') {
      console.log(text);
      return;
    }
    if (undos === 2) {
      app.quit();
      return;
    }
    undos++;
    page.undo();
    waiting = setTimeout(() => {
      console.log(JSON.stringify({ undone: 'nothing within two seconds' }));
      app.quit();
    }, 2000);
  });
  page.on('frame-shown', (event, count) => {
    if (count === 1) window.setCaption('Styling bold');
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
