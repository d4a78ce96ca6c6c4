// A window is shown, then the application's process is sent the signal its first argument
// names (SIGTERM or SIGINT), as a terminal or a service manager would: the process ends by that
// signal, and the desktop dump holds the window it showed.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');

const signal = process.argv[process.argv.length - 1];
const kept = {};

app.on('ready', () => {
  kept.window = new DesktopWindow({ title: 'Ended by ' + signal });
  kept.window.reveal();
  console.log(JSON.stringify({ shown: kept.window.getCaption() }));
  setTimeout(() => process.kill(process.pid, signal), 0);
});
