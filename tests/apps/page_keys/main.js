// A page shown in a window takes the desktop's keys through the host's key road: after a click
// in the window (scenario.json), or as soon as the revealed window shows (shown_scenario.json),
// the scenario types "a" into the focused field, then presses Tab. The
// page prints the key events it heard (keydown, keypress with the character, keyup) once Tab
// moved the focus on to the second field; that line is printed here and the application quits.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 640, initialHeight: 400 });
  window.setCaption('loading');
  const container = new PageViewContainer({ pageOptions: { nodeIntegration: false } });
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page);
  page.on('page-log-report', (event, level, text) => {
    if (!text.startsWith('keys ')) return;
    console.log(text);
    app.quit();
  });
  page.on('frame-shown', (event, count) => {
    if (count === 1) window.setCaption('Keys');
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
