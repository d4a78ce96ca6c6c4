// The application's run after its last window closed. Without a 'window-all-closed' listener the
// application quits; with one (KILN_TEST_KEEP_RUNNING=1) it keeps running until it quits itself.
// Each step prints one JSON line.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const print = (record) => console.log(JSON.stringify(record));

let quitting = false;
app.on('will-quit', () => {
  quitting = true;
  print({ event: 'will-quit' });
});
app.on('quit', () => print({ event: 'quit' }));
if (process.env.KILN_TEST_KEEP_RUNNING === '1') {
  app.on('window-all-closed', () => print({ event: 'window-all-closed' }));
}

// The window is held here for the whole run. A window whose wrapper is collected while it is
// open closes at once and never emits its closed event, so a run that waits for that event
// would wait for ever.
let window = null;

app.on('ready', () => {
  window = new DesktopWindow({ title: 'Last' });
  window.reveal();
  print({ opened: true });
  // The window's closed event comes after the application heard that its last window closed: a
  // run that was not quitting then says so and ends itself, so no run waits for ever.
  window.once('closed', () => {
    if (quitting) return;
    print({ notQuitting: true });
    if (process.env.KILN_TEST_KEEP_RUNNING !== '1') {
      app.quit();
      return;
    }
    // Still running after the window has gone: a timer fires, and only then does the run end.
    // The timer starts here, not when the application heard of the last window, so that a slow
    // closed event cannot be overtaken by it.
    setTimeout(() => {
      print({ stillRunning: true });
      app.quit();
    }, 10);
  });
  window.requestClose();
  // Collections while the close is under way, as a loaded machine brings them: the window held
  // above must come through them with its closed event.
  setTimeout(() => {
    let garbage = [];
    for (let i = 0; i < 1000000; i++) {
      garbage.push({ i });
      if (garbage.length > 1000) garbage = [];
    }
  }, 0);
});
