// exit() given a text exits with 0.
'use strict';
const { app } = process._linkedBinding('application');
app.on('quit', (event, code) => console.log(JSON.stringify({ event: 'quit', code })));
app.on('ready', () => app.exit('seven'));
