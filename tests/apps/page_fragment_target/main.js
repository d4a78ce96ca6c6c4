// A page (index.html) clicks its link to #b: the address changes within the same document,
// paragraph b becomes the target that `#b:target` colours and the view scrolls to it; the page
// then sets its fragment to #c, which takes the target (and the colour) from b. The page posts
// what it saw at the start and after each fragment change; this prints each as one JSON line and
// quits after the second change.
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
    if (JSON.parse(seen).hash === '#c') app.quit();
  });
  view.navigate('file://' + path.join(__dirname, 'index.html'));
});
