// Reads a sample's desktop dump (the folder KILN_TEXT_DUMP names) in the script-runtime mode and
// prints, as one JSON line, whether the topmost window's picture (the popup sample's popup left on
// screen, the form sample's window) is pixel for pixel the sample's expected picture
// (KILN_EXPECTED_PICTURE), and its size. To rebaseline, copy the dump's window-1.png over the
// expected picture.
'use strict';
const path = require('path');
const images = process._linkedBinding('image');

const folder = process.env.KILN_TEXT_DUMP;
const shown = images.createFromPath(path.join(folder, 'window-1.png'));
const expected = images.createFromPath(process.env.KILN_EXPECTED_PICTURE);
console.log(JSON.stringify({
  size: shown.getSize(),
  same: shown.toBitmap().equals(expected.toBitmap()),
}));
