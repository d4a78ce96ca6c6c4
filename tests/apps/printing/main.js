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

// Seventy numbered lines: two pages on either printer's paper.
const lines = Array.from({ length: 70 }, (_, i) => `line ${i + 1}`).join('\n');
const page = `<title>Quarterly report</title>${lines}`;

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
