// A page of three boxes that scroll their overflow (index.html): a flex container, a grid
// container and a box shown through a transform that moves it and makes it half as large again.
// The page reports each box's scroll event with where the box scrolled to, and says when it is
// ready; the window's caption then becomes "Page box scrollbars", which a desktop scenario's
// clicks wait for: one on each box's vertical bar below its thumb, where the bar shows, each a
// page down. This prints every report as one JSON line and quits after the third scroll (or,
// run without a scenario, once the page is ready and its frame shown, leaving the desktop's state
// for the scenario to be made from).
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 420, initialHeight: 360 });
  window.setCaption('Page box scrollbars: loading');
  const container = new PageViewContainer();
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page);
  let ready = false;
  let shown = 0;
  let scrolls = 0;
  const finish = () => {
    window.setCaption('Page box scrollbars');
    if (!process.env.KILN_DESKTOP_SCENARIO) app.quit();
  };
  page.on('page-log-report', (event, level, text) => {
    console.log(text);
    const report = JSON.parse(text);
    if (report.ready) {
      ready = true;
      if (shown > 0) finish();
    }
    if (report.scrolled !== undefined && ++scrolls === 3) setTimeout(() => app.quit(), 50);
  });
  page.on('frame-shown', (event, count) => {
    shown = count;
    if (ready && count === 1) finish();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
