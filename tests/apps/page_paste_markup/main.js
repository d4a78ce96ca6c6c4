// Pasting markup from the desktop's clipboard into a focused contenteditable element of the page:
// the pasted text and its formatting arrive, but a script element, an onerror attribute and a
// javascript: link do not (the page reads its innerHTML back, and no pasted script ran); the page
// view's pasteWithoutFormat pastes the clipboard's text without the markup.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const clipboard = process._linkedBinding('clipboard');
const print = (record) => console.log(JSON.stringify(record));

const page = `<html><head><title>paste markup</title></head><body>
<div id=editor contenteditable>ab</div>
<script>
window.ran = [];
const editor = document.getElementById('editor');
const events = [];
editor.addEventListener('beforeinput', (e) => events.push(e.inputType));
pageChannel.on('focus-editor', () => {
  editor.innerHTML = 'ab';
  events.length = 0;
  editor.focus();
  getSelection().collapse(editor.firstChild, 1);
  pageChannel.post('focused');
});
// A while later: an image error or a load would have run by then.
pageChannel.on('report', () => setTimeout(() =>
  pageChannel.post('reported', editor.innerHTML, events.join(), window.ran.join()), 200));
pageChannel.post('ready')</script>
</body></html>`;

const markup = '<b>bold</b> <i>it</i><script>window.ran.push("script")</script>' +
               '<img src="missing.png" onerror="window.ran.push(\'onerror\')">' +
               '<a href="javascript:window.ran.push(\'link\')" title="t">link</a>';

app.on('ready', () => {
  const view = create({});
  const pasteWith = (command, label, next) => {
    clipboard.write({ html: markup, text: 'plain text' });
    view.once('focused', () => {
      view[command]();
      view.once('reported', (event, html, events, ran) => {
        print({ after: label, html, events, ran });
        next();
      });
      view.relay(false, 'report', []);
    });
    view.relay(false, 'focus-editor', []);
  };
  const steps = [
    (next) => pasteWith('paste', 'paste', next),
    (next) => pasteWith('pasteWithoutFormat', 'pasteWithoutFormat', next),
  ];
  const run = (index) => {
    if (index === steps.length) {
      app.quit();
      return;
    }
    steps[index](() => run(index + 1));
  };
  view.once('ready', () => run(0));
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
