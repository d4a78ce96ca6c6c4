// A page in a window on the first of two screens reads its screen (screen.*, devicePixelRatio,
// the orientations), then moves its window onto the second screen, which is turned and twice as
// dense, and reads it again once the main process told it of the new screen; the application
// then moves the window back, and the page reads the first screen again. Each move turns the
// screen, so the window hears an orientationchange and the screen's orientation a change. The page
// posts what it saw each time; the main script prints it and quits after the third.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<script>
const turns = [0, 0];
onorientationchange = () => ++turns[0];
screen.orientation.onchange = () => ++turns[1];
const read = () => ({
  size: [screen.width, screen.height],
  available: [screen.availLeft, screen.availTop, screen.availWidth, screen.availHeight],
  depth: [screen.colorDepth, screen.pixelDepth],
  ratio: devicePixelRatio,
  orientation: [screen.orientation.angle, screen.orientation.type, window.orientation],
  same: screen === window.screen,
  screen: screen instanceof Screen && screen.orientation instanceof ScreenOrientation,
  turns: turns.slice(),
});
pageChannel.post('seen', JSON.stringify(read()));
moveTo(2000, 100);
let tries = 0;
const waitFor = (ratio, then) => {
  if (devicePixelRatio !== ratio && ++tries < 200) return setTimeout(() => waitFor(ratio, then), 10);
  pageChannel.post('seen', JSON.stringify(read()));
  if (then) then();
};
waitFor(2, () => waitFor(1));
</script>`;

const kept = [];
app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 800, initialHeight: 600 });
  window.setFramePosition(40, 30);
  const container = new PageViewContainer();
  container.setPlacement({ x: 0, y: 0, width: 800, height: 500 });
  window.setAttachedView(container);
  window.reveal();
  const view = container.pageView;
  kept.push(window, container, view);
  // Once the page saw the second screen, the application moves the window back to the first.
  let count = 0;
  view.on('seen', (event, seen) => {
    console.log(seen);
    if (++count === 2) window.setFramePosition(40, 30);
    if (count === 3) app.quit();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
