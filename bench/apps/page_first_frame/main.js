// The first-frame benchmark: the page sample's window and page (examples/page/index.html), timed
// from the navigation's start to the page's first frame shown in the window, then quitting. With
// KILN_BENCH_READY_LOG set it appends one line to that file: those milliseconds, then the
// milliseconds from the same start to the document's commit and to its load's finish, as the
// main side heard of them (-1 for a step not heard of).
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
  let committed = -1;
  let finished = -1;
  page.once('load-committed', () => {
    committed = performance.now() - start;
  });
  page.once('load-finished', () => {
    finished = performance.now() - start;
  });
  page.once('frame-shown', () => {
    const shown = performance.now() - start;
    const log = process.env.KILN_BENCH_READY_LOG;
    if (log) {
      const line = [shown, committed, finished].map((ms) => ms.toFixed(3)).join(' ');
      require('fs').appendFileSync(log, `${line}\n`);
    }
    app.quit();
  });
  page.on('loading-error', (event, code) => {
    console.error(`the sample page did not load: ${code}`);
    app.exit(1);
  });
  start = performance.now();
  page.navigate('file://' + path.join(__dirname, '..', '..', '..', 'examples', 'page', 'index.html'));
});
