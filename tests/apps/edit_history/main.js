// The page view's undo and redo replay the edits of the focused editable element: a paste and a
// cut are undone one at a time and redone in order (the page hears historyUndo and historyRedo
// input events), undo selects again what the edit started from, a new edit empties the redo list,
// and undo or redo with nothing left to replay changes nothing.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const clipboard = process._linkedBinding('clipboard');
const print = (record) => console.log(JSON.stringify(record));

const page = `<html><head><title>edit history</title></head><body>
<div id=editor contenteditable>typed</div>
<script>
const editor = document.getElementById('editor');
const events = [];
editor.addEventListener('input', (e) => events.push(e.inputType));
pageChannel.on('settle', (event, n) => pageChannel.post('settled', n));
pageChannel.on('focus-editor', () => {
  editor.focus();
  pageChannel.post('focused');
});
pageChannel.on('report', () => {
  pageChannel.post('reported', editor.innerHTML, events.splice(0).join());
});
pageChannel.post('ready')</script>
</body></html>`;

app.on('ready', () => {
  const view = create({});
  // Runs the view's commands, then reports the editor once the page took them.
  const after = (label, commands, next) => {
    for (const command of commands) view[command]();
    // The clipboard write of a cut reaches the main process before the page's answers.
    view.once('settled', () => {
      view.once('reported', (event, html, events) => {
        print({ after: label, html, events });
        next();
      });
      view.relay(false, 'report', []);
    });
    view.relay(false, 'settle', [1]);
  };
  const steps = [
    (next) => after('nothing to undo', ['undo', 'redo'], next),
    (next) => {
      clipboard.writeText('pasted ');
      view.once('focused', () => after('paste', ['paste'], next));
      view.relay(false, 'focus-editor', []);
    },
    (next) => after('undo', ['undo'], next),
    (next) => after('redo', ['redo'], next),
    (next) => after('cut', ['selectAll', 'cut'], next),
    (next) => after('undo cut', ['undo'], next),
    (next) => after('undo paste', ['undo'], next),
    (next) => after('nothing more to undo', ['undo'], next),
    (next) => after('redo both', ['redo', 'redo'], next),
    (next) => after('nothing more to redo', ['redo'], () => {
      print({ clipboard: clipboard.readText() });
      next();
    }),
    // Undoing the cut selects the text it cut again, so a paste replaces it; that new edit leaves
    // nothing to redo.
    (next) => after('undo cut again', ['undo'], next),
    (next) => {
      clipboard.writeText('new');
      after('paste over the selection', ['paste', 'redo'], next);
    },
    (next) => after('undo the paste over', ['undo'], next),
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
