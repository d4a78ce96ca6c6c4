// A notification-area icon with hover text and a balloon. The scenario clicks it (Shift held),
// double-clicks it, asks for its context menu, shows, clicks and times out its balloon, restarts
// the taskbar and clicks it once more. Each event prints one JSON line; the window's title moves
// on to the next step, which is what the scenario waits for. The last click sets the hover text
// again (a restart drops it) and quits, so the dump shows the icon in the area.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { StatusAreaIcon } = process._linkedBinding('status_area_icon');
const images = process._linkedBinding('image');

function print(record) {
  console.log(JSON.stringify(record));
}

function modifiers(event) {
  return ['shiftKey', 'ctrlKey', 'altKey', 'metaKey'].filter((key) => event[key]);
}

// A window, icon or menu whose script object is collected closes or stops reporting: the
// application keeps what it waits on for as long as it runs.
const kept = [];

app.on('ready', () => {
  // 16 x 16 opaque red, as premultiplied B, G, R, A.
  const red = Buffer.alloc(16 * 16 * 4);
  for (let i = 0; i < red.length; i += 4) red.set([0, 0, 255, 255], i);
  const tray = new StatusAreaIcon(images.createFromBuffer(red, { width: 16, height: 16 }));
  tray.setHoverText('Backups');
  tray.showBalloon({ title: 'Backups', content: 'The first backup is done' });

  // Keys go to the focus window: the first step's title comes with the focus.
  const window = new DesktopWindow({ title: 'Tray', show: false });
  kept.push(tray, window);
  window.once('focus', () => window.setCaption('Tray step 1'));
  let step = 1;
  const next = () => window.setCaption(`Tray step ${++step}`);

  tray.on('click', (event, bounds) => {
    print({ event: 'click', modifiers: modifiers(event), bounds });
    if (step === 1) {
      next();
    } else if (step === 7) {
      tray.setHoverText('Backups');
      print({ event: 'done', bounds: tray.getBounds() });
      app.quit();
    }
  });
  tray.on('dblclick', (event, bounds) => {
    print({ event: 'dblclick', modifiers: modifiers(event), bounds });
    next();
  });
  tray.on('contextmenu', (event, bounds) => {
    print({ event: 'contextmenu', bounds });
    next();
  });
  for (const name of ['balloonshow', 'balloonuserclick', 'balloontimeout']) {
    tray.on(name, () => {
      print({ event: name });
      next();
    });
  }
  window.reveal();
});
