// Errors that the page's own scripts throw and nothing catches reach the page view as
// page-log-report events with their level, text and the line of the document they were thrown
// on, printed as JSON lines.
//
// The first page runs with the runtime: an inline script's error, after which the document goes
// on, and a load listener's, thrown once the page loaded, after which the next load listener
// still runs and the page's process lives on: only the main process's scripts end at an error
// nothing caught. Its scripts make events with the window's Event and CustomEvent, which the
// document dispatches, while the runtime's process object stays reachable.
//
// The second page has no runtime: a listener's error, a handler attribute's (its line is the
// document's, where the attribute spans lines) and a timer's are reported and its process lives
// on; a timer's DOM exception is reported with its name and message, as is an inline script's on
// the first page, and so is one a promise is rejected with; promises rejected in reactions once
// their script returned, a timer's and the inline script's (a DOM exception and a plain text),
// are reported with the line their reason was made on (none for the text); last, a timer leaves a
// rejection unhandled, which is reported as well.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const withRuntime = [
  '<title>errors</title>',
  '<script>',
  'window.addEventListener(\'load\', () => {',
  '  throw new TypeError(\'from a listener\');',
  '});',
  'window.addEventListener(\'load\', () => setTimeout(() => pageChannel.post(\'after\', \'lives on\')));',
  'notDefined();',
  '</script>',
  '<p id="kept">still here</p>',
  '<script>pageChannel.post(\'alive\', document.getElementById(\'kept\').textContent);</script>',
  '<script>',
  'const heard = [];',
  'document.addEventListener(\'x\', (event) => heard.push(event.type));',
  'document.dispatchEvent(new Event(\'x\'));',
  'document.addEventListener(\'y\', (event) => heard.push(event.detail));',
  'document.dispatchEvent(new CustomEvent(\'y\', { detail: 1 }));',
  'pageChannel.post(\'events\', heard, typeof process.pid);',
  '</script>',
  '<script>document.createElement(\'a b\');</script>',
].join('\n');

const withoutRuntime = [
  '<title>no runtime</title>',
  '<p id="target"',
  '   onclick="this.title = \'hit\';',
  "            throw new Error('from a handler')\">target</p>",
  '<script>',
  "document.addEventListener('ping', () => {",
  "  throw new RangeError('from a listener');",
  '});',
  "document.dispatchEvent(new Event('ping'));",
  "const target = document.getElementById('target');",
  "target.dispatchEvent(new Event('click'));",
  "console.log('handled', target.title);",
  'setTimeout(() => {',
  "  throw new Error('from a timer');",
  '}, 0);',
  "setTimeout(() => document.createElement('c d'), 0);",
  "setTimeout(() => { try { document.createElement('e f'); } catch (e) { Promise.reject(e); } }, 0);",
  "setTimeout(() => Promise.resolve().then(() => { throw new Error('from a reaction'); }), 0);",
  "Promise.resolve().then(() => document.createElement('g h'));",
  "Promise.resolve().then(() => { throw 'a plain text'; });",
  "setTimeout(() => Promise.reject(new Error('nobody handles this')), 0);",
  '</script>',
].join('\n');

const open = (options, page, onText) => {
  const view = create(options);
  view.on('page-log-report', (event, level, text, line) => {
    print({ level, text, line });
    if (onText) onText(text);
  });
  view.on('alive', (event, text) => print({ alive: text }));
  view.on('events', (event, heard, pid) => print({ heard, pid }));
  view.on('title-changed', (event, title) => print({ title }));
  view.navigate('data:text/html,' + encodeURIComponent(page));
  return view;
};

app.on('ready', () => {
  const first = open({}, withRuntime);
  let after = false;
  // A page process that ends before its next listener answered fails the run here.
  first.once('page-process-closed', (event, code) => {
    if (after) return;
    print({ gone: code });
    app.quit();
  });
  first.once('after', (event, text) => {
    after = true;
    print({after: text});
    let done = false;
    const second = open({ sandbox: true }, withoutRuntime, (text) => {
      if (!text.startsWith('Uncaught (in promise) Error: nobody')) return;
      done = true;
      app.quit();
    });
    // A page process that ends before its last report fails the run here rather than hanging.
    second.once('page-process-closed', (event, code) => {
      if (done) return;
      print({ gone: code });
      app.quit();
    });
  });
});
