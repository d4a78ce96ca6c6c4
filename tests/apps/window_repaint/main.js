// A window whose page shows a second frame after its first paint: the backdrop colour changes
// after the window showed, and revealing the window again shows its page on the new colour. The
// application quits and the desktop dump keeps the window as it was.
'use strict';
const { app } = process._linkedBinding('application');

app.on('ready', () => {
  const { DesktopWindow } = process._linkedBinding('desktop_window');
  const window = new DesktopWindow({ initialWidth: 300, initialHeight: 200, show: false });
  window.reveal();
  setTimeout(() => {
    window.setBackdropColor('#00ff00');
    setTimeout(() => {
      window.reveal();
      setTimeout(() => app.quit(), 100);
    }, 100);
  }, 100);
});
