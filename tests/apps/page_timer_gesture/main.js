// A page shown in a window without the script runtime (index.html) whose button's click listener
// sets two timeouts that ask to show an element full-screen: the one of 100 ms still answers the
// click's gesture and is granted, the one of 1500 ms is refused. The click's time stamp counts from
// the page's time origin. What the page logs reaches the page view as page-log-report events,
// printed here (text only); quits once the refusal was reported.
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
    console.log(text);
    if (text.startsWith('fullscreenerror')) app.quit();
  });
  page.on('frame-shown', (event, count) => {
    if (count === 1) window.setCaption('Timer gesture');
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
