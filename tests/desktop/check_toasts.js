// Reads a notification sample's desktop dump (the folder KILN_TEXT_DUMP names) in the
// script-runtime mode and prints the dump's toasts as one JSON line.
'use strict';
const fs = require('fs');
const path = require('path');

const folder = process.env.KILN_TEXT_DUMP;
const record = JSON.parse(fs.readFileSync(path.join(folder, 'desktop.json'), 'utf8'));
console.log(JSON.stringify(record.toasts.map(({ id, state, xml }) => ({ id, state, xml }))));
