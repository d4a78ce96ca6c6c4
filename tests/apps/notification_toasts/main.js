// Two desktop notifications shown as toasts (the default system class). The scenario activates
// the first, which arrives as 'click', and dismisses the second, which arrives as 'close' and
// quits; each event prints one JSON line. The dump's toasts list both with their XML.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { DesktopNotification, isAvailable } = process._linkedBinding('desktop_notification');

function print(record) {
  console.log(JSON.stringify(record));
}

// A notification or window whose script object is collected stops reporting: the application
// keeps what it waits on for as long as it runs.
const kept = [];

app.on('ready', () => {
  print({ available: isAvailable() });
  const build = new DesktopNotification({ title: 'Build', body: 'Finished <ok> & clean', silent: true });
  const disk = new DesktopNotification({ title: 'Disk almost full' });
  for (const note of [build, disk]) {
    note.on('click', () => print({ event: 'click', title: note.title }));
    note.on('close', () => {
      print({ event: 'close', title: note.title });
      app.quit();
    });
    note.present();
  }
  // The scenario waits for this window before it acts on the toasts.
  const window = new DesktopWindow({ title: 'Toasts shown', show: false });
  window.reveal();
  kept.push(build, disk, window);
});
