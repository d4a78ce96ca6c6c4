// Errors that the page's own scripts throw and nothing catches: in an inline script and in a load
// listener. The page view hears each as a page-log-report event with its level, text and the line
// of the document it was thrown on, printed as a JSON line. The document goes on after the
// script's error; the listener's, thrown once the page loaded, ends the page's process after it
// was reported, as every error the runtime's callbacks leave uncaught does.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = [
  '<title>errors</title>',
  '<script>',
  "window.addEventListener('load', () => {",
  "  throw new TypeError('from a listener');",
  '});',
  "notDefined();",
  '</script>',
  '<p id="kept">still here</p>',
  "<script>pageChannel.post('alive', document.getElementById('kept').textContent);</script>",
].join('\n');

app.on('ready', () => {
  const view = create({});
  view.on('page-log-report', (event, level, text, line) => print({ level, text, line }));
  view.on('alive', (event, text) => print({ alive: text }));
  view.on('title-changed', (event, title) => print({ title }));
  view.once('page-process-closed', (event, code) => {
    print({ gone: code });
    app.quit();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
