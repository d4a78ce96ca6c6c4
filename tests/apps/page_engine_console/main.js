// A page shown in a window without the script runtime (index.html). What its engine and its
// scripts put on its console reaches the page view as page-log-report events, printed here as
// JSON lines (the page's folder written as DIR): a posted message refused for its target origin,
// with the level, the page's address and the line of the call; one error for each cancellation a
// passive listener tried; the fifth of five nested zero-delay timers waiting the clamp; the title
// the button's click handler set, once the scenario clicked the button (the window's caption
// becomes the page's title once its first frame is shown, so the click waits for it); the key and
// `which` a focused element's keydown listener heard of the key the scenario pressed next. The
// page's missing script fails to load: the page's console keeps that for its inspectors, but no
// event reports it. Quits once the title, the key and the timers were reported.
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
  const base = 'file://' + __dirname;
  // The timers' report, the click's and the key's come in any order: they are printed last, in
  // this one.
  const last = {};
  page.on('page-log-report', (event, level, text, line, source, stack) => {
    const record = JSON.stringify({ level, text, line, source: source.replace(base, 'DIR'), stack });
    const kind = text.split(' ')[0];
    if (kind !== 'clamped' && kind !== 'title' && kind !== 'key') return console.log(record);
    last[kind] = record;
    if (!last.clamped || !last.title || !last.key) return;
    console.log(last.clamped);
    console.log(last.title);
    console.log(last.key);
    app.quit();
  });
  page.on('frame-shown', (event, count) => {
    if (count === 1) window.setCaption('Engine console');
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
