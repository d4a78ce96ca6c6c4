// A page whose link fills its view (first.html); the desktop scenario clicks it once the page is
// on the screen. The page process follows the link itself; the view must then report the link's
// document as its own (its address, title and commit), and going back must show the first page
// again. Each step prints one JSON line; the application quits after the way back.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const kept = [];
const name = (url) => path.basename(String(url));

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 600, initialHeight: 500 });
  window.setFramePosition(0, 0);
  window.setCaption('Link history: loading');
  const container = new PageViewContainer();
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  window.setAttachedView(container);
  window.reveal();
  const view = container.pageView;
  kept.push(window, container, view);

  const commits = [];
  view.on('load-committed', (event, url) => commits.push(name(url)));
  view.on('frame-shown', (event, count) => {
    if (count === 1) window.setCaption('Link history');
  });
  let step = 'first';
  view.on('load-finished', (event, url) => {
    const seen = { step, address: name(view.address()), title: view.getTitle(), commits };
    console.log(JSON.stringify(seen));
    if (step === 'first') {
      step = 'followed';
    } else if (step === 'followed') {
      step = 'back';
      view.retreat();
    } else {
      app.quit();
    }
  });
  view.on('shown', (event, href) => console.log(JSON.stringify({ pageSaw: name(href) })));
  view.navigate('file://' + path.join(__dirname, 'first.html'));
});
