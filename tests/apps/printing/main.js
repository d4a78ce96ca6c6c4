// Printing a page view on the headless desktop's printers, which the scenario beside this file
// sets (scenario.json), with its print dialog's answers. Each print prints one JSON line with what
// its completion heard; the desktop's dump then holds the jobs and their pages (checked against
// the pictures in goldens/ by check_print_jobs.js).
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));
// What a completion heard, a failure's Error as its text.
const shown = (heard) => heard.map((value) => (value instanceof Error ? String(value) : value));

// A styled report: a heading with a rule under it, a bordered note and seventy numbered rows,
// every other one shaded: two pages on either printer's paper. Its colours show on the printed
// pages only when backgrounds are asked for; its text and borders always do.
const rows = Array.from({ length: 70 }, (_, i) => `<div class="row">line ${i + 1}</div>`).join('');
const page = `<title>Quarterly report</title><style>
body { font-family: sans-serif; color: #202020 }
h1 { margin: 0 0 8px; padding: 6px; font-size: 24px; color: #204080; background: #ffe0a0;
     border-bottom: 4px solid #204080 }
.note { margin-bottom: 8px; padding: 4px; border: 2px solid #c03030; color: #c03030 }
.row { height: 16px; line-height: 16px; font-size: 13px }
.row:nth-of-type(even) { background: #e0e0e0 }
</style><h1>Quarterly report</h1><div class="note">Figures in thousands</div>${rows}`;

app.on('ready', async () => {
  const view = create({ partition: 'printing', backgroundColor: '#c0e0ff' });
  const loaded = new Promise((resolve) => view.once('load-finished', resolve));
  view.navigate('data:text/html,' + encodeURIComponent(page));
  await loaded;
  print({ targets: view.listOutputs() });

  const printed = (options) =>
    new Promise((resolve) => view.print(options, (...heard) => resolve(shown(heard))));
  // On the default printer with the page's background; on the named one without.
  print({ direct: await printed({ direct: true, withBackgrounds: true }) });
  print({ named: await printed({ direct: true, targetName: 'Draft' }) });
  // The print dialog picks the printer; then the user cancels it.
  print({ asked: await printed({}) });
  print({ cancelled: await printed({ withBackgrounds: true }) });
  print({ unknown: await printed({ direct: true, targetName: 'Nowhere' }) });
  // A second print while the first is under way fails at once; the first still prints.
  const heard = [];
  await new Promise((resolve) => {
    const hear = (name) => (...args) => {
      heard.push([name, ...shown(args)]);
      if (heard.length === 2) resolve();
    };
    view.print({ direct: true }, hear('first'));
    view.print({ direct: true }, hear('second'));
  });
  print({ together: heard });
  app.quit();
});
