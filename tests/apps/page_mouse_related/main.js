// A page with an open shadow tree sends mouse events across its boundary and reports, for each
// listener, the event's type, target and related target as that listener saw them; this prints
// each report as one JSON line and quits when the page is done.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 400, initialHeight: 300 });
  const container = new PageViewContainer();
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page);
  let done = false;
  page.on('page-log-report', (event, level, text, line) => {
    console.log(JSON.stringify({ report: text, level, line }));
  });
  page.on('page', (event, ...values) => {
    console.log(JSON.stringify(values));
    if (values[0] === 'done') {
      done = true;
      app.quit();
    }
  });
  page.once('page-process-closed', (event, code) => {
    if (done) return;
    console.log(JSON.stringify({ gone: code }));
    app.quit();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
