// Reads the printing sample's desktop dump (the folder KILN_TEXT_DUMP names) in the script-runtime
// mode and prints its print jobs as one JSON line: printer, document, state and, per page, its size
// and whether its pixels are those of the picture of the same name in goldens/ beside this file.
// With KILN_REBASELINE=1 the dump's pages become the goldens first.
'use strict';
const fs = require('fs');
const path = require('path');
const images = process._linkedBinding('image');

const folder = process.env.KILN_TEXT_DUMP;
const goldens = path.join(__dirname, 'goldens');
const record = JSON.parse(fs.readFileSync(path.join(folder, 'desktop.json'), 'utf8'));
if (process.env.KILN_REBASELINE === '1') {
  fs.rmSync(goldens, { recursive: true, force: true });
  fs.mkdirSync(goldens);
  for (const job of record.printJobs) {
    for (const { png } of job.pages) fs.copyFileSync(path.join(folder, png), path.join(goldens, png));
  }
}
const pixels = (file) => (fs.existsSync(file) ? images.createFromPath(file).toBitmap() : null);
const matches = (png) => {
  const golden = pixels(path.join(goldens, png));
  return golden !== null && golden.equals(pixels(path.join(folder, png)));
};
console.log(JSON.stringify(record.printJobs.map(({ printer, document, state, pages }) => ({
  printer, document, state, pages: pages.map(({ size, png }) => ({ size, matches: matches(png) })),
}))));
