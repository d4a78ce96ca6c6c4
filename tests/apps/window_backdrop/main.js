// A window given a backdrop colour before it shows, so its page is revealed on that colour; the
// application quits and the desktop dump keeps the window as it was.
'use strict';
const { app } = process._linkedBinding('application');

app.on('ready', () => {
  const { DesktopWindow } = process._linkedBinding('desktop_window');
  const window = new DesktopWindow({ initialWidth: 300, initialHeight: 200, show: false });
  window.setBackdropColor('#00ff00');
  window.reveal();
  setTimeout(() => app.quit(), 100);
});
