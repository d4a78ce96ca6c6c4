// Makes the desktop scenario of tests/apps/page_scrolling, in the script-runtime mode, from the
// desktop's state a run without a scenario left in KILN_PAGE_DUMP (desktop.json): one click at
// the view point (50, 50) once the window's caption says the page has scrolled, written to
// KILN_SCROLL_OUT/scenario.json. Prints the click's screen point as one JSON line.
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
const point = { x: entry.clientArea[0] + 50, y: entry.clientArea[1] + 50 };
const out = process.env.KILN_SCROLL_OUT;
fs.mkdirSync(out, { recursive: true });
const scenario = { input: [{ whenVisible: 'Page scrolling', type: 'click', ...point }] };
fs.writeFileSync(path.join(out, 'scenario.json'), JSON.stringify(scenario, null, 2) + '\n');
console.log(JSON.stringify({ click: [point.x, point.y] }));
