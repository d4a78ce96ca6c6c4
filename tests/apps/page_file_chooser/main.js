// A page whose file controls and colour wells (index.html) the desktop scenario clicks, one after
// the other; the scenario's dialogs answer the choosers they open: a file, a cancel, two files, two
// colours and a folder (the test writes the scenario with the paths of files/ and folder/). The
// page prints what each control got through its console; this prints each line and quits after
// the page's {"done":true}. The window's caption becomes "File chooser" at the page's first frame,
// so the scenario's clicks wait for the page.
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
    if (text === '{"done":true}') app.quit();
  });
  page.on('frame-shown', (event, count) => {
    if (count === 1) window.setCaption('File chooser');
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
