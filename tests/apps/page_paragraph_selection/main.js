// A page whose editable text the desktop scenario clicks, triple-clicks and drags over: the page
// prints what each release left. Once the page says it is done, the frames the window shows are
// captured until one holds the page's green "done" square; the text's part of it is compared
// with expected_selection.png (the highlight lies over the three paragraphs) and the result
// printed; the application quits once the page printed where the focus is after the last press. With KILN_DESKTOP_DUMP_DIR set the captured part is also
// written there as selection.png (copy it over expected_selection.png to rebaseline). The
// window's caption becomes "Paragraph selection" at the page's first frame, so the scenario's
// input waits for the page; run without a scenario, it prints the window's client area and quits.
'use strict';
const fs = require('fs');
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');
const images = process._linkedBinding('image');

// The text's box in the view.
const kText = { x: 20, y: 10, width: 200, height: 60 };
const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 420, initialHeight: 120 });
  window.setCaption('loading');
  const container = new PageViewContainer({ pageOptions: { nodeIntegration: false } });
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page);
  const capture = (area) => new Promise((resolve) => page.captureView(area, resolve));
  let done = false;
  let busy = false;
  let captured = false;
  let focusPrinted = false;
  const attempt = async () => {
    if (!done || busy || captured) return;
    busy = true;
    const corner = await capture({ x: 0, y: 0, width: 8, height: 8 });
    const bytes = corner.toBitmap();
    // Blue, green, red, alpha: the square's green.
    if (bytes[0] === 0 && bytes[1] === 255 && bytes[2] === 0) {
      captured = true;
      const shot = await capture(kText);
      if (process.env.KILN_DESKTOP_DUMP_DIR) {
        fs.mkdirSync(process.env.KILN_DESKTOP_DUMP_DIR, { recursive: true });
        fs.writeFileSync(path.join(process.env.KILN_DESKTOP_DUMP_DIR, 'selection.png'),
                         shot.toPNG());
      }
      const file = path.join(__dirname, 'expected_selection.png');
      const same = fs.existsSync(file) &&
                   shot.toBitmap().equals(images.createFromPath(file).toBitmap());
      console.log(JSON.stringify({ picture: { size: shot.getSize(), same } }));
      if (focusPrinted) app.quit();
    }
    busy = false;
  };
  page.on('page-log-report', (event, level, text) => {
    if (text === 'done') {
      done = true;
      attempt();
      return;
    }
    console.log(text);
    if (text.includes('"focused"')) {
      focusPrinted = true;
      if (captured) app.quit();
    }
  });
  page.on('frame-shown', (event, count) => {
    if (count === 1) {
      window.setCaption('Paragraph selection');
      if (!process.env.KILN_DESKTOP_SCENARIO) {
        console.log(JSON.stringify({ client: window.getClientBounds() }));
        app.quit();
      }
    }
    attempt();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
