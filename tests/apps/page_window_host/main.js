// A page in a window: its script reads the window's place and size (screenX, screenY,
// outerWidth, outerHeight), moves and sizes it (moveTo, resizeTo, moveBy, resizeBy), and runs an
// alert, two confirms and three prompts, which the desktop scenario answers. The page posts what
// it saw; the main script prints it with the window's own bounds and quits.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<script>
const place = () => [screenX, screenY, outerWidth, outerHeight];
const seen = { first: place() };
moveTo(120, 80);
resizeTo(640, 480);
seen.moved = place();
moveBy(-20, 10);
resizeBy(10, -30);
seen.movedBy = place();
seen.alert = alert('Hello from the page');
seen.confirms = [confirm('Keep the changes?'), confirm('Delete everything?')];
seen.prompts = [prompt('Your name?', 'Ann'), prompt('Your town?', 'Oslo'), prompt('Your age?')];
pageChannel.post('seen', JSON.stringify(seen));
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
  view.once('seen', (event, seen) => {
    console.log(seen);
    console.log(JSON.stringify({ window: window.getFrameBounds() }));
    app.quit();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
