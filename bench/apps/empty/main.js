// The empty application of the start-up benchmark: it quits as soon as it is ready. With
// KILN_BENCH_READY_LOG set it appends the milliseconds from the process's start to its ready
// event to that file.
'use strict';
const { app } = process._linkedBinding('application');
app.on('ready', () => {
  const log = process.env.KILN_BENCH_READY_LOG;
  if (log) require('fs').appendFileSync(log, `${performance.now().toFixed(2)}\n`);
  app.quit();
});
