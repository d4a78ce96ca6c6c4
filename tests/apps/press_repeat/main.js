// Shows tests/apps/press_repeat/index.html and prints the page's reports as JSON lines. The page
// names the stages of the scenario's held presses (the up button held long enough, released,
// the down arrow held long enough); each becomes the window's caption, which the scenario's
// next entry waits for, so the releases come when the page has seen the repeats and not after a
// guessed time. The caption becomes "Press repeat" once the page's first frame is shown; once
// the page says it is done, the next frame shown ends the run. Without a scenario it quits at
// the first frame.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const kept = [];
const kStageCaptions = {
  'spin-held': 'Press repeat: spin held',
  'spin-released': 'Press repeat: spin released',
  'arrow-held': 'Press repeat: arrow held',
};

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 520, initialHeight: 560 });
  window.setCaption('Press repeat: loading');
  const container = new PageViewContainer();
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  container.setResizeBehaviour({ followWidth: true, followHeight: true });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page);
  let done = false;
  page.on('page-log-report', (event, level, text) => {
    if (text === 'done') {
      done = true;
      return;
    }
    if (kStageCaptions[text] !== undefined) {
      window.setCaption(kStageCaptions[text]);
      return;
    }
    console.log(text);
  });
  page.on('frame-shown', (event, count) => {
    if (count === 1) {
      window.setCaption('Press repeat');
      if (!process.env.KILN_DESKTOP_SCENARIO) app.quit();
    }
    if (done) app.quit();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
