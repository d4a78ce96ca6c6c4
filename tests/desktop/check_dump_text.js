// Reads a desktop dump (the folder KILN_TEXT_DUMP names) in the script-runtime mode and prints, as
// one JSON line, where its pictures show text:
// - the caption of window-1.png (an active window with a sizing frame): text pixels of another
//   colour than the caption's inside the title bar, white ones among them, none past x 200;
// - when the dump holds menu-1.png (the window-text sample's): the menu bar below the caption,
//   with ink inside its File and Edit buttons and none after them, and the popup menu's rows: ink
//   in the mark, label and accelerator columns, and whether the label's ink is grey (a disabled
//   item). The popup's third row is its separator: a line across its middle and nothing else.
'use strict';
const path = require('path');
const images = process._linkedBinding('image');

const folder = process.env.KILN_TEXT_DUMP;
function picture(name) {
  const image = images.createFromPath(path.join(folder, name));
  const { width, height } = image.getSize();
  const pixels = image.toBitmap();   // premultiplied B, G, R, A; every pixel here is opaque
  const at = (x, y) => {
    const i = (y * width + x) * 4;
    return [pixels[i + 2], pixels[i + 1], pixels[i]];
  };
  return { width, height, at };
}
const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
// The pixels of a rectangle that differ from `background`.
function ink(image, left, top, right, bottom, background) {
  const found = [];
  for (let y = top; y < bottom; ++y) {
    for (let x = left; x < right; ++x) {
      if (!same(image.at(x, y), background)) found.push(image.at(x, y));
    }
  }
  return found;
}

const caption = [0x2b, 0x57, 0x9a];
const bar = [0xf0, 0xf0, 0xf0];
const window = picture('window-1.png');
// The frame is 8 pixels wide; the caption takes the 23 rows above the client area (top 31).
const title = ink(window, 8, 8, window.width - 8, 31, caption);
const titleEnd = ink(window, 200, 8, window.width - 8, 31, caption);
const barTop = 31;
const barInk = (left, right) => ink(window, left, barTop, right, barTop + 20, bar);

const result = {
  captionText: title.length > 20 && title.some(([r, g, b]) => r > 240 && g > 240 && b > 240),
  captionEnds: titleEnd.length === 0,
};
if (!require('fs').existsSync(path.join(folder, 'menu-1.png'))) {
  console.log(JSON.stringify(result));
  process.exit(0);
}
const menu = picture('menu-1.png');
const background = [0xf2, 0xf2, 0xf2];
const rows = [];
for (let top = 1, index = 0; index < 5; ++index) {
  const height = index === 2 ? 9 : 22;
  const row = (left, right, from = top, to = top + height) =>
    ink(menu, left, from, right, to, background);
  if (index === 2) {
    // The separator: one line across its middle row, nothing above or below it.
    const middle = top + 4;
    rows.push({ separator: row(0, menu.width, middle, middle + 1).length > 0 &&
                           row(1, menu.width - 1, top, middle).length === 0 &&
                           row(1, menu.width - 1, middle + 1, top + height).length === 0 });
  } else {
    const label = row(28, 100);
    rows.push({
      mark: row(2, 28).length > 0,
      label: label.length > 0,
      accelerator: row(menu.width - 60, menu.width - 21).length > 0,
      grey: label.length > 0 && label.every(([r, g, b]) => r > 100 && r === g && g === b),
    });
  }
  top += height;
}

result.menuBar = [barInk(8, 48).length > 0, barInk(48, 88).length > 0,
                  barInk(96, 400).length === 0];
result.menu = { size: [menu.width > 100, menu.height], rows };
console.log(JSON.stringify(result));
