// Checks a window's page against the layout the page process recorded, in the script-runtime
// mode: the folder KILN_PAGE_DUMP names holds the desktop dump (desktop.json, window-1.png) of a
// run with --layout-record, and so the records layout-ROUTING-N.json of the page's frames. The
// last record is the one the window's picture shows; the page's view sits at the top-left of
// the window's client area (desktop.json's clientArea). Prints one JSON line:
//   {"boxes": n, "failures": [...], "firstLines": [...], "lastLines": [...]}
// where the line counts are those of each box in the first and the last record, so a caller can
// see a paragraph that was one line become two after a resize. Checked in the last frame:
// - the centre of every box with a background colour has that colour (unless a line box or a
//   later box covers it);
// - the middle of each side of a border at least 4 px wide has the border's colour;
// - every line box has pixels of its box's text colour;
// - in a box with lines and no box inside, no pixel outside the lines and the borders differs
//   from what lies under the text (its background, else the canvas);
// - the view's bottom-right pixel, when no box covers it, has the canvas colour.
'use strict';
const fs = require('fs');
const path = require('path');
const images = process._linkedBinding('image');

const folder = process.env.KILN_PAGE_DUMP;
const records = fs
  .readdirSync(folder)
  .filter((name) => /^layout-\d+-\d+\.json$/.test(name))
  .map((name) => ({ name, frame: Number(name.match(/-(\d+)\.json$/)[1]) }))
  .sort((a, b) => a.frame - b.frame)
  .map(({ name }) => JSON.parse(fs.readFileSync(path.join(folder, name), 'utf8')));
if (records.length === 0) {
  console.log(JSON.stringify({ failures: ['no layout record'] }));
  process.exit(1);
}
const first = records[0];
const last = records[records.length - 1];

const desktop = JSON.parse(fs.readFileSync(path.join(folder, 'desktop.json'), 'utf8'));
const entry = desktop.windows.find((w) => w.png === 'window-1.png');
const image = images.createFromPath(path.join(folder, 'window-1.png'));
const { width } = image.getSize();
const pixels = image.toBitmap(); // premultiplied B, G, R, A; the window is opaque
// The page's view point (x, y) in the window's picture.
const originX = entry.clientArea[0] - entry.bounds[0];
const originY = entry.clientArea[1] - entry.bounds[1];
const at = (x, y) => {
  const i = ((originY + y) * width + originX + x) * 4;
  return [pixels[i + 2], pixels[i + 1], pixels[i]];
};
// "#AARRGGBB" as [r, g, b].
const rgb = (hex) => [1, 3, 5].map((k) => parseInt(hex.slice(k + 2, k + 4), 16));
const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
const inside = ([x, y, w, h], px, py) => px >= x && py >= y && px < x + w && py < y + h;

const failures = [];
const boxes = last.boxes;
boxes.forEach((box, index) => {
  const [x, y, w, h] = box.rect;
  if (w <= 0 || h <= 0) return;
  const lines = box.lines;
  const coveredBy = (px, py) =>
    boxes.some((other, k) => k > index && inside(other.rect, px, py)) ||
    boxes.some((other) => other.lines.some((line) => inside(line, px, py)));
  // Background at the centre.
  const cx = x + Math.floor(w / 2);
  const cy = y + Math.floor(h / 2);
  if (box.background !== null && !coveredBy(cx, cy) && !same(at(cx, cy), rgb(box.background))) {
    failures.push(`box ${index}: centre ${at(cx, cy)} is not ${box.background}`);
  }
  // Border sides at their middles: top, right, bottom, left.
  const [top, right, bottom, left] = box.borders;
  const sides = [
    [top, x + Math.floor(w / 2), y + Math.floor(top[0] / 2)],
    [right, x + w - 1 - Math.floor(right[0] / 2), y + Math.floor(h / 2)],
    [bottom, x + Math.floor(w / 2), y + h - 1 - Math.floor(bottom[0] / 2)],
    [left, x + Math.floor(left[0] / 2), y + Math.floor(h / 2)],
  ];
  sides.forEach(([[size, color], px, py], side) => {
    if (size >= 4 && !same(at(px, py), rgb(color))) {
      failures.push(`box ${index}: border side ${side} ${at(px, py)} is not ${color}`);
    }
  });
  // Text pixels in every line box.
  const text = rgb(box.color);
  lines.forEach(([lx, ly, lw, lh], n) => {
    let found = false;
    for (let py = ly; py < ly + lh && !found; ++py) {
      for (let px = lx; px < lx + lw && !found; ++px) found = same(at(px, py), text);
    }
    if (!found) failures.push(`box ${index}: line ${n} has no text pixels`);
  });
  // A text-only block: nothing drawn outside its lines.
  const hasInnerBox = boxes.some(
    (other, k) => k > index && inside(box.rect, other.rect[0], other.rect[1]),
  );
  if (lines.length === 0 || hasInnerBox) return;
  const under = rgb(box.background !== null ? box.background : last.canvas);
  const inner = [x + left[0], y + top[0], w - left[0] - right[0], h - top[0] - bottom[0]];
  let stray = 0;
  for (let py = inner[1]; py < inner[1] + inner[3]; ++py) {
    for (let px = inner[0]; px < inner[0] + inner[2]; ++px) {
      if (!lines.some((line) => inside(line, px, py)) && !same(at(px, py), under)) ++stray;
    }
  }
  if (stray > 0) failures.push(`box ${index}: ${stray} pixels outside its lines`);
});
// The canvas where no box lies.
const [viewWidth, viewHeight] = last.size;
const corner = [viewWidth - 1, viewHeight - 1];
if (!boxes.some((box) => inside(box.rect, ...corner)) && !same(at(...corner), rgb(last.canvas))) {
  failures.push(`canvas ${at(...corner)} is not ${last.canvas}`);
}

const lineCounts = (record) => record.boxes.map((box) => box.lines.length);
console.log(
  JSON.stringify({
    boxes: boxes.length,
    failures,
    firstLines: lineCounts(first),
    lastLines: lineCounts(last),
  }),
);
process.exit(failures.length === 0 ? 0 : 1);
