// Throws from a function while the main script loads; the ready listener never runs.
'use strict';
const { app } = process._linkedBinding('application');
app.on('ready', () => console.log(JSON.stringify({ ready: true })));
function readSettings() {
  throw new Error('the settings cannot be read');
}
console.log(JSON.stringify({ loading: true }));
readSettings();
console.log(JSON.stringify({ loaded: true }));
