// The window sample of `make run`: it opens a window, moves it, resizes it, prints its bounds after
// each step and quits with exit code 0. With KILN_DESKTOP_DUMP_DIR set, the headless desktop
// leaves its picture there as a PNG with a record of the desktop when the main loop ends.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');

const describe = ({ x, y, width, height }) => `${width} x ${height} at (${x}, ${y})`;

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 640, initialHeight: 400 });
  window.setCaption('Kiln window sample');
  window.setBackdropColor('#3060a0');
  window.reveal();
  console.log(`window ${window.windowId} opened: ${describe(window.getFrameBounds())}`);
  window.setFramePosition(40, 30);
  console.log(`moved: ${describe(window.getFrameBounds())}`);
  window.setFrameSize(800, 500);
  console.log(`resized: ${describe(window.getFrameBounds())}`);
  console.log('done');
  app.quit();
});
