// A page fills its form and goes on to a page that goes back at once; the form's page is made
// again for its entry and prints what its controls hold (a password is never kept), and the run
// ends.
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
  page.on('page-log-report', (event, level, text) => {
    console.log(text);
    app.quit();
  });
  page.navigate('file://' + path.join(__dirname, 'form.html'));
});
