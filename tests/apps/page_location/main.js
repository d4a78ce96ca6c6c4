// A page (first.html) reads what its navigator, screen and a message event it makes answer, then
// sets its location's fragment: the page hears hashchange in the same document, sets the same
// fragment again (nothing happens) and assigns its location's address, which shows second.html.
// Each page posts what it saw; the main script prints each as one JSON line and quits once the
// second page spoke.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const kept = [];
app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 600, initialHeight: 400 });
  const container = new PageViewContainer();
  container.setPlacement({ x: 0, y: 0, width: 600, height: 400 });
  window.setAttachedView(container);
  window.reveal();
  const view = container.pageView;
  kept.push(window, container, view);
  view.on('seen', (event, seen) => {
    console.log(seen);
    if (JSON.parse(seen).shown !== undefined) app.quit();
  });
  view.navigate('file://' + path.join(__dirname, 'first.html'));
});
