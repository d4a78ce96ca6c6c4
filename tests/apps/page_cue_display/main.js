// A page that shows WebVTT cues over a video; prints what it posts, one JSON array a line. When
// it posts "done", the application captures the view and prints whether light (cue text) pixels
// lie in the picture's top left, bottom left and bottom right quarters and its middle, then quits
// (the cue first shown top left has been moved to the bottom left by then).
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const kept = [];

// Whether any pixel of the rectangle is light in all three channels.
function hasLightPixel(shot, left, top, right, bottom) {
  const { width } = shot.getSize();
  const bytes = shot.toBitmap();
  for (let y = top; y < bottom; y += 1) {
    for (let x = left; x < right; x += 1) {
      const at = (y * width + x) * 4;
      if (bytes[at] > 200 && bytes[at + 1] > 200 && bytes[at + 2] > 200) return true;
    }
  }
  return false;
}

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 520, initialHeight: 320 });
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
    if (values[0] !== 'done') return;
    done = true;
    // The video is 480 x 270 at the top left. A capture taken before the view showed the cues
    // is taken again after the next frame, a few times at most.
    let attempts = 0;
    const shoot = () => page.captureView((shot) => {
      const cues = {
        topLeft: hasLightPixel(shot, 0, 0, 240, 135),
        bottomLeft: hasLightPixel(shot, 0, 135, 240, 270),
        bottomRight: hasLightPixel(shot, 240, 135, 480, 270),
        middle: hasLightPixel(shot, 150, 120, 330, 150),
      };
      attempts += 1;
      if ((!cues.bottomLeft || !cues.bottomRight) && attempts < 20) {
        page.once('frame-shown', shoot);
        return;
      }
      console.log(JSON.stringify(cues));
      app.quit();
    });
    shoot();
  });
  page.once('page-process-closed', (event, code) => {
    if (done) return;
    console.log(JSON.stringify({ gone: code }));
    app.quit();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
