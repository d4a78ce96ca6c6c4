// A page (index.html) makes and removes 2,000 iframes, each with a nested one, in batches of 50,
// reading each frame's document as it goes, and reports what its process keeps after a full
// collection against what a handful of live frames cost; then what a script reads of a removed
// frame's window it kept, and what a moved frame shows. This prints each report as a JSON line and
// quits after the last. Run with --test-collect-garbage, which the page's process gets too.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

app.on('ready', () => {
  const view = create({});
  // The figures themselves vary from build to build: they go to standard error.
  view.on('figures', (event, figures) => console.error(JSON.stringify(figures)));
  view.on('failed', (event, stack) => {
    print({ failed: stack });
    app.quit();
  });
  view.on('removal', (event, removal) => print({ removal }));
  view.on('held', (event, held) => print({ held }));
  view.on('moved', (event, moved) => {
    print({ moved });
    app.quit();
  });
  view.navigate('file://' + path.join(__dirname, 'index.html'));
});
