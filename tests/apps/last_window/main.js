// The application's run after its last window closed. Without a 'window-all-closed' listener the
// application quits; with one (KILN_TEST_KEEP_RUNNING=1) it keeps running until it quits itself.
// Each step prints one JSON line.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const print = (record) => console.log(JSON.stringify(record));

for (const name of ['will-quit', 'quit']) app.on(name, () => print({ event: name }));
if (process.env.KILN_TEST_KEEP_RUNNING === '1') {
  app.on('window-all-closed', () => {
    print({ event: 'window-all-closed' });
    setTimeout(() => {
      print({ stillRunning: true });
      app.quit();
    }, 10);
  });
}

app.on('ready', () => {
  const window = new DesktopWindow({ title: 'Last' });
  window.reveal();
  print({ opened: true });
  window.requestClose();
});
