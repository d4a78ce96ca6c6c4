// Checks the picture of tests/apps/page_scrolling after its scroll, in the script-runtime mode:
// KILN_PAGE_DUMP holds the desktop dump (desktop.json, window-1.png) of the run with the
// scenario. The page, 2000 px tall, is scrolled to 500 in a view 600 px high with a vertical
// scrollbar 15 px wide at its right edge, so the view shows the bands from 500 on. Prints one JSON line naming
// the colour found at each checked view point and the failures.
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
const viewWidth = entry.clientArea[2];
const hex = (x, y) => {
  const i = ((originY + y) * width + originX + x) * 4;
  return '#' + [pixels[i + 2], pixels[i + 1], pixels[i]]
    .map((c) => c.toString(16).padStart(2, '0')).join('');
};
// What each point must show: the band at its scrolled place, the scrollbar's track and thumb.
const checks = [
  { name: 'b5 at the top', x: 50, y: 50, colour: '#cc6633' },
  { name: 'b6 below it', x: 50, y: 150, colour: '#3366cc' },
  { name: 'b7 further down', x: 50, y: 250, colour: '#cc6633' },
  { name: 'the band stops at the scrollbar', x: viewWidth - 16, y: 50, colour: '#cc6633' },
  // The track and buttons wear the desktop's button face; past the 15 px up arrow, 600 of
  // 2000 px shown, scrolled to 500 of 1400: the thumb spans 171 px of the 570 px track from 157.
  { name: 'the scrollbar track', x: viewWidth - 8, y: 30, colour: '#f0f0f0' },
  { name: 'the scrollbar thumb', x: viewWidth - 8, y: 240, colour: '#b8b8b8' },
];
const found = {};
const failures = [];
for (const check of checks) {
  const colour = hex(check.x, check.y);
  found[check.name] = colour;
  if (colour !== check.colour) failures.push(`${check.name}: ${colour}, not ${check.colour}`);
}
console.log(JSON.stringify({ failures }));
if (failures.length !== 0) {
  console.error(JSON.stringify(found));
  process.exit(1);
}
