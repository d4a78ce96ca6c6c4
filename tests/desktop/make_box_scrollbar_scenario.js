// Makes the desktop scenario of tests/apps/page_box_scrollbars, in the script-runtime mode, from
// the desktop's state a run without a scenario left in KILN_PAGE_DUMP (desktop.json): once the
// window's caption says the page is ready, a click on each box's vertical bar below its thumb,
// at view points the page's style fixes (the flex box's bar down x 85-99, the grid box's down
// x 235-249, the transformed box's down x 277-299 from y 150), written to
// KILN_BOX_SCROLLBARS_OUT/scenario.json. Prints the clicks' screen points as one JSON line.
'use strict';
const fs = require('fs');
const path = require('path');

const desktop = JSON.parse(
  fs.readFileSync(path.join(process.env.KILN_PAGE_DUMP, 'desktop.json'), 'utf8'));
const entry = desktop.windows.find((w) => w.png === 'window-1.png');
if (entry === undefined) {
  console.log(JSON.stringify({ failures: ['no window in the dump'] }));
  process.exit(1);
}
const screen = ([x, y]) => ({ x: entry.clientArea[0] + x, y: entry.clientArea[1] + y });
const points = [[92, 70], [242, 70], [288, 255]].map(screen);
const out = process.env.KILN_BOX_SCROLLBARS_OUT;
fs.mkdirSync(out, { recursive: true });
const scenario = {
  input: points.map((point, i) => ({
    ...(i === 0 ? { whenVisible: 'Page box scrollbars' } : {}), type: 'click', ...point })),
};
fs.writeFileSync(path.join(out, 'scenario.json'), JSON.stringify(scenario, null, 2) + '\n');
console.log(JSON.stringify({ clicks: points.map((p) => [p.x, p.y]) }));
