// The page sample of `make run`: it opens a window whose page shows index.html (a styled page of
// its own, with a 120 x 60 px swatch of #3366cc), prints the page's title once the page's first
// frame is on the screen, and quits. With KILN_DESKTOP_DUMP_DIR set, the headless desktop leaves the window's
// picture there as a PNG when the main loop ends.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

// A window closes when its object is collected: the sample holds its window until it quits.
let window = null;

app.on('ready', () => {
  window = new DesktopWindow({ initialWidth: 800, initialHeight: 600 });
  window.setCaption('Kiln page sample');
  const container = new PageViewContainer();
  // The container fills the client area, so the whole page's view shows in the window.
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  container.setResizeBehaviour({ followWidth: true, followHeight: true });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  // The view's first frame shown in the window is the loaded page's: its title is known by then.
  page.once('frame-shown', () => {
    console.log(`title: ${page.getTitle()}`);
    app.quit();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
