// A page with a text field, a text area and an editable division, each clicked into and typed in
// by the desktop scenario. The page prints what each box holds after its keys; once the page's
// corner mark shows the box is done, the frame is captured and the box's inner area is compared
// with its expected picture (the text "ac" with the caret after it), the result printed, and the
// window's caption changed so that the scenario clicks into the next box. With
// KILN_DESKTOP_DUMP_DIR set the captured parts are also written there (copy them over the
// expected_*.png files to rebaseline). Run without a scenario, it prints the client area and
// quits.
'use strict';
const fs = require('fs');
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');
const images = process._linkedBinding('image');

// The boxes' inner areas in the view (inside border and padding) and the corner mark's colour
// (blue, green, red as the bitmap stores them) that says the box is done.
const kBoxes = [
  { name: 'field', area: { x: 23, y: 23, width: 200, height: 28 }, mark: [0, 0, 255] },
  { name: 'area', area: { x: 23, y: 73, width: 200, height: 28 }, mark: [0, 255, 0] },
  { name: 'editable', area: { x: 23, y: 123, width: 200, height: 28 }, mark: [255, 0, 0] },
];
const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 320, initialHeight: 200 });
  window.setCaption('loading');
  const container = new PageViewContainer({ pageOptions: { nodeIntegration: false } });
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page);
  const capture = (area) => new Promise((resolve) => page.captureView(area, resolve));
  let current = 0;
  let waiting = false;
  let busy = false;
  const attempt = async () => {
    if (!waiting || busy) return;
    busy = true;
    const box = kBoxes[current];
    const corner = (await capture({ x: 0, y: 0, width: 8, height: 8 })).toBitmap();
    if (corner[0] === box.mark[0] && corner[1] === box.mark[1] && corner[2] === box.mark[2]) {
      waiting = false;
      const shot = await capture(box.area);
      const file = 'expected_' + box.name + '.png';
      if (process.env.KILN_DESKTOP_DUMP_DIR) {
        fs.mkdirSync(process.env.KILN_DESKTOP_DUMP_DIR, { recursive: true });
        fs.writeFileSync(path.join(process.env.KILN_DESKTOP_DUMP_DIR, file), shot.toPNG());
      }
      let same = false;
      if (fs.existsSync(path.join(__dirname, file))) {
        const expected = images.createFromPath(path.join(__dirname, file));
        same = shot.toBitmap().equals(expected.toBitmap());
      }
      console.log(JSON.stringify({ picture: box.name, same }));
      current += 1;
      if (current === kBoxes.length) {
        app.quit();
      } else {
        window.setCaption('Typing fields ' + current);
      }
    }
    busy = false;
  };
  page.on('page-log-report', (event, level, text) => {
    console.log(text);
    waiting = true;
    attempt();
  });
  page.on('frame-shown', (event, count) => {
    if (count === 1) {
      window.setCaption('Typing fields 0');
      if (!process.env.KILN_DESKTOP_SCENARIO) {
        console.log(JSON.stringify({ client: window.getClientBounds() }));
        app.quit();
      }
    }
    attempt();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
