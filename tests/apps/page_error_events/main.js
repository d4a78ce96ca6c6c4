// A page in a window whose click listener throws: the page view hears the error, the page's
// window heard it, and the page answers a second click. Its later errors and a rejection nobody
// handles show what reaches the window and what the console. Prints each report and message.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 640, initialHeight: 400 });
  const container = new PageViewContainer();
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page);
  const click = () => {
    page.pushInputEvent({ type: 'buttonDown', x: 20, y: 20, button: 'left', clickCount: 1 });
    page.pushInputEvent({ type: 'buttonUp', x: 20, y: 20, button: 'left', clickCount: 1 });
  };
  let done = false;
  page.on('page-log-report', (event, level, text, line) => {
    console.log(JSON.stringify({ report: text, level, line }));
  });
  page.on('page', (event, ...values) => {
    console.log(JSON.stringify(values));
    if (values[0] === 'click' && values[1] === 1) setTimeout(click, 10);
    if (values[0] === 'done') {
      done = true;
      app.quit();
    }
  });
  page.once('frame-shown', click);
  page.once('page-process-closed', (event, code) => {
    if (done) return;
    console.log(JSON.stringify({ gone: code }));
    app.quit();
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
