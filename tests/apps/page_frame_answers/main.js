// A running page asks its frames what only they know: the child frame made for an iframe has that
// element as its frameElement (the top frame has none; a sandboxed srcdoc frame is another origin
// the page may not reach), the page is visible while shown, and a title set by script reaches the
// page view's title-changed event. Prints what the page saw, then each title the view heard.
'use strict';
const { app } = process._linkedBinding('application');
const path = require('path');
const { create } = process._linkedBinding('page_view');

app.on('ready', () => {
  const view = create({});
  const titles = [];
  view.on('page-log-report', (event, level, text) => console.log(text));
  view.on('title-changed', (event, title) => {
    titles.push(title);
    if (titles.length < 2) return;
    console.log(JSON.stringify({ titles }));
    app.quit();
  });
  view.on('seen', (event, seen) => console.log(JSON.stringify(seen)));
  view.navigate('file://' + path.join(__dirname, 'index.html'));
});
