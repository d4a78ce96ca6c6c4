// A view opens "two tone.png" (800 x 400: red above, blue below, a white line down the middle) by
// itself. The image document shows it fitted into the 400 x 300 view (half size, centred on the
// dark background), takes the title "two tone.png (800×400)", and a click at the view's centre
// shows it at its natural size scrolled so the clicked point sits in the middle; a second click
// fits it again. Each state is printed as the colours at three points once the view shows it;
// the desktop dump at the end holds the fitted picture (the golden expected_page.png).
'use strict';
const path = require('path');
const { pathToFileURL } = require('url');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');
const print = (record) => console.log(JSON.stringify(record));

const kept = [];

function colourAt(shot, x, y) {
  const { width } = shot.getSize();
  const bytes = shot.toBitmap();
  const at = (y * width + x) * 4;
  const hex = (value) => value.toString(16).padStart(2, '0');
  return '#' + hex(bytes[at + 2]) + hex(bytes[at + 1]) + hex(bytes[at]);
}

app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 400, initialHeight: 300 });
  const container = new PageViewContainer();
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  window.setAttachedView(container);
  window.reveal();
  const view = container.pageView;
  kept.push(window, container, view);
  const centre = { x: Math.floor(client.width / 2), y: Math.floor(client.height / 2) };
  const points = (shot) => ({
    top: colourAt(shot, centre.x - 40, 10),
    upper: colourAt(shot, centre.x - 40, centre.y - 30),
    lower: colourAt(shot, centre.x - 40, centre.y + 30),
  });
  const click = () => {
    view.pushInputEvent({ type: 'buttonDown', ...centre, button: 'left', clickCount: 1 });
    view.pushInputEvent({ type: 'buttonUp', ...centre, button: 'left', clickCount: 1 });
  };
  // What each state shows at the top of the view: the dark background while fitted, the image's
  // red half at its natural size.
  const states = [
    { name: 'fitted', top: '#0e0e0e', next: click },
    { name: 'natural', top: '#c03030', next: click },
    { name: 'fitted again', top: '#0e0e0e', next: () => app.quit() },
  ];
  let title = null;
  let busy = false;
  let again = false;
  let attempts = 0;
  const attempt = () => {
    if (title === null || states.length === 0) return;
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    again = false;
    view.captureView((shot) => {
      busy = false;
      const seen = points(shot);
      const state = states[0];
      attempts += 1;
      if (seen.top === state.top && seen.upper === '#c03030' && seen.lower === '#3050c0') {
        states.shift();
        print({ [state.name]: seen });
        state.next();
      } else if (attempts > 200) {
        print({ stuck: state.name, seen });
        app.exit(1);
        return;
      }
      if (again) attempt();
      else setTimeout(attempt, 50);
    });
  };
  view.on('title-changed', (event, text) => {
    if (title !== null) return;
    title = text;
    print({ title });
    attempt();
  });
  view.on('frame-shown', () => attempt());
  setTimeout(() => {
    print({ unfinished: states.length ? states[0].name : 'done', title });
    app.exit(1);
  }, 20000).unref();
  view.navigate(pathToFileURL(path.join(__dirname, 'two tone.png')).href);
});
