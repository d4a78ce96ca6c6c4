// The first-frame benchmark: the page sample's window and page (examples/page/index.html), timed
// from the navigation's start to the page's first frame shown in the window, then quitting. With
// KILN_BENCH_READY_LOG set it appends those milliseconds to that file.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

// A window closes when its object is collected: the benchmark holds its window until it quits.
let window = null;

app.on('ready', () => {
  window = new DesktopWindow({ initialWidth: 800, initialHeight: 600 });
  const container = new PageViewContainer();
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  let start = 0;
  page.once('frame-shown', () => {
    const log = process.env.KILN_BENCH_READY_LOG;
    if (log) require('fs').appendFileSync(log, `${(performance.now() - start).toFixed(3)}\n`);
    app.quit();
  });
  page.on('loading-error', (event, code) => {
    console.error(`the sample page did not load: ${code}`);
    app.exit(1);
  });
  start = performance.now();
  page.navigate('file://' + path.join(__dirname, '..', '..', '..', 'examples', 'page', 'index.html'));
});
