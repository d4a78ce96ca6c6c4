// Prints one JSON line per application event and per completed piece of runtime work, then
// quits once a timer, a promise and a file read have completed through the main loop.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { app } = process._linkedBinding('application');
const print = (record) => console.log(JSON.stringify(record));

for (const name of ['will-finish-launching', 'ready', 'before-quit', 'will-quit',
                    'window-all-closed', 'quit']) {
  app.on(name, (event, ...args) => print({ event: name, args }));
}
print({ main: true, ready: app.isReady(), name: app.getName(), version: app.getVersion() });
process.on('loaded', () => print({ loaded: true }));

app.on('ready', () => {
  print({ ready: app.isReady() });
  setTimeout(() => {
    print({ timer: true });
    Promise.resolve().then(() => {
      print({ promise: true });
      // A file of its own, so the read works the same when the application runs from an archive.
      const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'lifecycle-')), 'note.txt');
      fs.writeFileSync(file, 'lifecycle');
      fs.readFile(file, 'utf8', (error, text) => {
        fs.rmSync(path.dirname(file), { recursive: true, force: true });
        print({ read: !error && text === 'lifecycle' });
        app.quit();
      });
    });
  }, 5);
});
