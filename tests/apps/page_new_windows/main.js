// A page whose link to a new page (target _blank) fills its view, and whose click handler also
// calls window.open; the desktop scenario clicks it once the page is on the screen. The page's
// requests for new windows reach the application as events of its page view: this application
// opens each in a window of its own and prints what it was asked and what each new page shows,
// then quits. The opener's own page stays where it was.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const kept = [];
const name = (url) => path.basename(String(url));

function showPage(x, caption) {
  const window = new DesktopWindow({ initialWidth: 600, initialHeight: 500 });
  window.setFramePosition(x, 0);
  window.setCaption(caption);
  const container = new PageViewContainer();
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  window.setAttachedView(container);
  window.reveal();
  const view = container.pageView;
  kept.push(window, container, view);
  return { window, view };
}

app.on('ready', () => {
  const { window, view } = showPage(0, 'New windows: loading');
  view.on('frame-shown', (event, count) => {
    if (count === 1) window.setCaption('New windows');
  });
  view.on('clicked', (event, seen) => console.log(seen));

  const asked = [];
  const shown = [];
  const opened = (event, url, frameName, disposition) => {
    asked.push({ event: event.type ?? 'open', page: name(url), frameName, disposition });
    const { view: added } = showPage(700 * asked.length, 'Opened ' + asked.length);
    added.on('shown', (event, href) => {
      shown.push(name(href));
      if (shown.length < 2) return;
      console.log(JSON.stringify({ asked, shown: shown.sort(), opener: name(view.address()) }));
      app.quit();
    });
    added.navigate(url);
  };
  view.on('window-open', (event, ...args) => opened({ type: 'window-open' }, ...args));
  view.on('open-asked', (event, ...args) => opened({ type: 'open-asked' }, ...args));
  view.navigate('file://' + path.join(__dirname, 'first.html'));
});
