// A listener prevents the first quit: the application stays alive (a later timer still fires),
// then exit(7) ends it with 7 without asking the quit listeners again.
'use strict';
const { app } = process._linkedBinding('application');
const print = (record) => console.log(JSON.stringify(record));

let asked = 0;
app.on('before-quit', (event) => {
  asked++;
  print({ event: 'before-quit', asked });
  event.preventDefault();
});
app.on('will-quit', () => print({ event: 'will-quit' }));
app.on('quit', (event, code) => print({ event: 'quit', code }));

app.on('ready', () => {
  app.quit();
  print({ afterQuit: true, ready: app.isReady() });
  setTimeout(() => {
    print({ alive: true });
    app.exit(7);
  }, 5);
});
