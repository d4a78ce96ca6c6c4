// Checks the window picture that tests/apps/page_background_image leaves in its dump, in the
// script-runtime mode: the folder KILN_PAGE_DUMP names holds desktop.json and window-1.png. The
// page's view sits at the top-left of the window's client area; its three 40 x 20 boxes stand one
// under the other, the generated 4 x 4 image below them. Prints one JSON line with the colour at
// the middle of each box as #rrggbb.
'use strict';
const fs = require('fs');
const path = require('path');
const images = process._linkedBinding('image');

const folder = process.env.KILN_PAGE_DUMP;
const desktop = JSON.parse(fs.readFileSync(path.join(folder, 'desktop.json'), 'utf8'));
const entry = desktop.windows.find((w) => w.png === 'window-1.png');
const image = images.createFromPath(path.join(folder, 'window-1.png'));
const { width } = image.getSize();
const pixels = image.toBitmap(); // premultiplied B, G, R, A; the window is opaque
const originX = entry.clientArea[0] - entry.bounds[0];
const originY = entry.clientArea[1] - entry.bounds[1];
const hex = (value) => value.toString(16).padStart(2, '0');
const at = (x, y) => {
  const i = ((originY + y) * width + originX + x) * 4;
  return '#' + hex(pixels[i + 2]) + hex(pixels[i + 1]) + hex(pixels[i]);
};
console.log(
  JSON.stringify({
    file: at(20, 10),
    served: at(20, 30),
    missing: at(20, 50),
    generated: at(2, 62),
    // Beside the boxes the page's white background shows.
    beside: at(60, 10),
  }),
);
