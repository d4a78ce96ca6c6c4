// A page that plays media elements on the stand-in player; prints what it posts, one JSON array a
// line. When it posts "done", the application captures the view and prints the colours of the
// still video's poster and of the ended movie's last frame, then quits.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const kept = [];

function colourAt(shot, x, y) {
  const { width } = shot.getSize();
  const bytes = shot.toBitmap();
  const at = (y * width + x) * 4;
  const hex = (value) => value.toString(16).padStart(2, '0');
  return '#' + hex(bytes[at + 2]) + hex(bytes[at + 1]) + hex(bytes[at]);
}

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 480, initialHeight: 320 });
  const container = new PageViewContainer();
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page);
  let done = false;
  page.on('page', (event, ...values) => {
    console.log(JSON.stringify(values));
    if (values[0] === 'done') {
      done = true;
      // The still video shows its poster (40 x 30 at the top); the movie below it (from y 30)
      // its last frame. A capture taken before the view showed both is taken again after the
      // next frame, a few times at most.
      let attempts = 0;
      const shoot = () => page.captureView((shot) => {
        const poster = colourAt(shot, 10, 10);
        const frame = colourAt(shot, 10, 40);
        attempts += 1;
        if ((poster !== '#20a040' || frame !== '#3080c0') && attempts < 20) {
          page.once('frame-shown', shoot);
          return;
        }
        console.log(JSON.stringify({ poster, frame }));
        app.quit();
      });
      shoot();
    }
  });
  page.once('page-process-closed', (event, code) => {
    if (done) return;
    console.log(JSON.stringify({ gone: code }));
    app.quit();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
