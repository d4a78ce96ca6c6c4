// A page in a window has the engine call each kind of script callback a thousand times, then
// answers a message: its process stayed up through all of them. Prints the counts, the answer and
// whether the page's process ended.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 800, initialHeight: 600 });
  const container = new PageViewContainer();
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  container.setResizeBehaviour({ followWidth: true, followHeight: true });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page);
  page.on('page-log-report', (event, level, text) => console.log(JSON.stringify({ level, text })));
  // The media-query listeners hear the window become narrow once the page is shown.
  page.once('frame-shown', () => window.setFrameSize(400, 600));
  page.once('swept', (event, counts) => {
    console.log(JSON.stringify(counts));
    page.relay(false, 'ping', []);
  });
  let answered = false;
  page.once('pong', (event, all) => {
    answered = true;
    console.log(JSON.stringify({ answered, all }));
    app.quit();
  });
  // A page process that ends before it answered fails the run here rather than hanging.
  page.once('page-process-closed', (event, code) => {
    if (answered) return;
    console.log(JSON.stringify({ gone: code }));
    app.quit();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
