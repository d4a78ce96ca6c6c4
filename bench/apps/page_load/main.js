// The page-load benchmark: at its ready event the application makes a page view, loads the local
// page beside this script and quits at the view's finish event. With KILN_BENCH_READY_LOG set it
// appends the milliseconds from the process's start to the finish event to that file.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');

app.on('ready', () => {
  const view = create({});
  view.on('load-finished', () => {
    const log = process.env.KILN_BENCH_READY_LOG;
    if (log) require('fs').appendFileSync(log, `${performance.now().toFixed(2)}\n`);
    app.quit();
  });
  view.on('loading-error', (event, code) => {
    console.error(`the benchmark page did not load: ${code}`);
    app.exit(1);
  });
  view.navigate('file://' + path.join(__dirname, 'page.html'));
});
