// Makes the desktop scenario of tests/apps/page_click from a run of it without one, in the
// script-runtime mode: the folder KILN_PAGE_DUMP names holds that run's desktop dump
// (desktop.json) and the layout records (layout-ROUTING-N.json) of its page. Into the folder
// KILN_CLICK_OUT names it writes scenario.json, whose presses come at points taken from the last
// record, and expected.txt, the reports the page's handlers must print for them:
// - a click at the centre of the first box (#near): mousedown, mouseup and click on it, in that
//   order, each at the click point less the client origin with detail 1 and at the click point
//   less the target's box origin inside the target (the boxes have no borders), mousedown heard
//   on the root element and click on the body as they bubble;
// - a press outside every box (below the root's box): it reaches the root element;
// - a press at the centre of the second box (#far) released at the first's: no click on either
//   box, the click goes to the body, the nearest element holding both;
// - one frame shown until then, however often the window repainted it, and a second once the
//   application has resized the window.
// Prints one JSON line with the points in view pixels.
'use strict';
const fs = require('fs');
const path = require('path');

const folder = process.env.KILN_PAGE_DUMP;
const out = process.env.KILN_CLICK_OUT;
const records = fs
  .readdirSync(folder)
  .filter((name) => /^layout-\d+-\d+\.json$/.test(name))
  .map((name) => ({ name, frame: Number(name.match(/-(\d+)\.json$/)[1]) }))
  .sort((a, b) => a.frame - b.frame);
if (records.length === 0) {
  console.log(JSON.stringify({ failures: ['no layout record'] }));
  process.exit(1);
}
const layout = JSON.parse(fs.readFileSync(path.join(folder, records[records.length - 1].name)));
const desktop = JSON.parse(fs.readFileSync(path.join(folder, 'desktop.json'), 'utf8'));
const entry = desktop.windows.find((w) => w.png === 'window-1.png');

// The page's boxes in document order: the root, the body, #near and #far.
const [root, body, near, far] = layout.boxes;
if (layout.boxes.length !== 4) {
  console.log(JSON.stringify({ failures: [`${layout.boxes.length} boxes, not 4`] }));
  process.exit(1);
}
const centre = ({ rect: [x, y, w, h] }) => [x + Math.floor(w / 2), y + Math.floor(h / 2)];
const inside = ([x, y, w, h], [px, py]) => px >= x && py >= y && px < x + w && py < y + h;
const onNear = centre(near);
const onFar = centre(far);
// Halfway between the root's bottom and the view's.
const rootBottom = root.rect[1] + root.rect[3];
const outside = [Math.floor(layout.size[0] / 2), Math.floor((rootBottom + layout.size[1]) / 2)];
if (layout.boxes.some((box) => inside(box.rect, outside)) || outside[1] >= layout.size[1]) {
  console.log(JSON.stringify({ failures: [`no point outside every box: ${outside}`] }));
  process.exit(1);
}

// View pixels to the screen: the view sits at the client area's origin.
const screen = ([x, y]) => ({ x: entry.clientArea[0] + x, y: entry.clientArea[1] + y });
const scenario = {
  input: [
    { whenVisible: 'Page click', type: 'click', ...screen(onNear) },
    { type: 'click', ...screen(outside) },
    { type: 'press', ...screen(onFar) },
    { type: 'release', ...screen(onNear) },
  ],
};
const boxes = { html: root, body, near, far };
const line = (on, type, target, [clientX, clientY]) => {
  const [x, y] = boxes[target].rect;
  return JSON.stringify({
    on, type, target, clientX, clientY, detail: 1, offsetX: clientX - x, offsetY: clientY - y,
  });
};
const expected = [
  line('near', 'mousedown', 'near', onNear),
  line('html', 'mousedown', 'near', onNear),
  line('near', 'mouseup', 'near', onNear),
  line('near', 'click', 'near', onNear),
  line('body', 'click', 'near', onNear),
  line('html', 'mousedown', 'html', outside),
  line('far', 'mousedown', 'far', onFar),
  line('html', 'mousedown', 'far', onFar),
  line('near', 'mouseup', 'near', onNear),
  line('body', 'click', 'body', onNear),
  // One frame shown while the page took the presses, one more after the window's resize.
  JSON.stringify({ framesShown: 1 }),
  JSON.stringify({ framesShown: 2 }),
];
fs.mkdirSync(out, { recursive: true });
fs.writeFileSync(path.join(out, 'scenario.json'), JSON.stringify(scenario, null, 2) + '\n');
fs.writeFileSync(path.join(out, 'expected.txt'), expected.join('\n') + '\n');
console.log(JSON.stringify({ near: onNear, far: onFar, outside }));
