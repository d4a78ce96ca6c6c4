// Five desktop notifications on an older system class (the scenario's), shown as popups: three
// at once, two queued. On the virtual clock the scenario clicks the lowest popup, then the close
// glyph of the next lowest, then hovers the next, which therefore stays; the two shown last time
// out. Each event prints one JSON line; after the fourth the application quits, and the dump
// holds the hovered popup.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { DesktopNotification } = process._linkedBinding('desktop_notification');

function print(record) {
  console.log(JSON.stringify(record));
}

// A notification reports to its script object only while that object lives: the run keeps its
// notifications (and its window) until it ends, or a collection that comes before the clicks
// would take them and their events with them.
const kept = {};

app.on('ready', () => {
  let ended = 0;
  const notes = ['One', 'Two', 'Three', 'Four', 'Five'].map((title) => {
    const note = new DesktopNotification({ title, body: title === 'Three' ? 'Hovered, so it stays' : '' });
    const end = (event) => {
      print({ event, title: note.title });
      if (++ended === 4) app.quit();
    };
    note.on('click', () => end('click'));
    note.on('close', () => end('close'));
    note.present();
    return note;
  });
  kept.notes = notes;
  print({ shown: notes.length });
  // The scenario's timeline starts once this window shows.
  kept.window = new DesktopWindow({ title: 'Popups ready', show: false });
  kept.window.reveal();
});
