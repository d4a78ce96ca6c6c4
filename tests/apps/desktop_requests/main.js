// The desktop's requests, played from the scenario's input timeline once the main loop runs:
// two files (the first claimed with preventDefault), an address, then an activation, after which
// the application quits. Each event prints one JSON line.
'use strict';
const { app } = process._linkedBinding('application');

function print(record) {
  console.log(JSON.stringify(record));
}

app.on('open-file', (event, path) => {
  if (path.includes('claimed')) event.preventDefault();
  print({ event: 'open-file', path, ready: app.isReady() });
});
app.on('open-url', (event, url) => print({ event: 'open-url', url }));
app.on('activate', (event, windows) => {
  print({ event: 'activate', windows });
  app.quit();
});
