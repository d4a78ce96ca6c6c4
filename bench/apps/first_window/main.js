// The window application of the start-up benchmark: once ready it opens a window and shows it,
// then quits; it exits 1 when the window is not shown. With KILN_BENCH_READY_LOG set it appends
// the milliseconds from the process's start to the window being shown to that file.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
app.on('ready', () => {
  const window = new DesktopWindow({ show: false });
  window.reveal();
  if (!window.isRevealed()) {
    app.exit(1);
    return;
  }
  const log = process.env.KILN_BENCH_READY_LOG;
  if (log) require('fs').appendFileSync(log, `${performance.now().toFixed(2)}\n`);
  app.quit();
});
