// The page view's undo and redo replay the edits of the focused editable element: a paste and a
// cut are undone one at a time and redone in order (the page hears historyUndo and historyRedo
// input events), undo selects again what the edit started from, a new edit empties the redo list,
// and undo or redo with nothing left to replay changes nothing. Of 1001 pastes only the newest
// 1000 undo; a paste of nothing into plain-text content still makes an entry that undo takes
// (with its historyUndo); and once the view shows another page there is nothing to undo or redo.
// A cut of a selection from one paragraph into the next joins the two, and undo splits them
// again.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const clipboard = process._linkedBinding('clipboard');
const print = (record) => console.log(JSON.stringify(record));

const pageWith = (text) => `<html><head><title>edit history</title></head><body>
<div id=editor contenteditable>${text}</div>
<div id=plain contenteditable=plaintext-only>plain</div>
<script>
const events = [];
for (const id of ['editor', 'plain'])
  document.getElementById(id).addEventListener('input', (e) => events.push(e.inputType));
pageChannel.on('settle', (event, n) => pageChannel.post('settled', n));
pageChannel.on('focus-editor', (event, id) => {
  document.getElementById(id || 'editor').focus();
  pageChannel.post('focused');
});
pageChannel.on('select-across', () => {
  const editor = document.getElementById('editor');
  const range = document.createRange();
  range.setStart(editor.firstChild.firstChild, 2);
  range.setEnd(editor.lastChild.firstChild, 1);
  getSelection().removeAllRanges();
  getSelection().addRange(range);
  pageChannel.post('selected');
});
pageChannel.on('report', (event, id) => {
  pageChannel.post('reported', document.getElementById(id || 'editor').innerHTML,
                   events.splice(0).join());
});
pageChannel.post('ready')</script>
</body></html>`;
const page = pageWith('typed');

app.on('ready', () => {
  const view = create({});
  // Runs the view's commands, then reports the editor once the page took them.
  // `id` names the element reported (the rich editor by default); `summary` shortens the record.
  const after = (label, commands, next, id, summary) => {
    for (const command of commands) view[command]();
    // The clipboard write of a cut reaches the main process before the page's answers.
    view.once('settled', () => {
      view.once('reported', (event, html, events) => {
        print(summary ? summary(label, html, events) : { after: label, html, events });
        next();
      });
      view.relay(false, 'report', [id]);
    });
    view.relay(false, 'settle', [1]);
  };
  const repeat = (command, times) => new Array(times).fill(command);
  const counted = (label, html, events) => ({
    after: label, length: html.length, inputs: events.split(',').filter((e) => e).length,
  });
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
    // 1001 pastes make 1001 entries; the history keeps the newest 1000.
    (next) => {
      clipboard.writeText('x');
      after('1001 pastes', repeat('paste', 1001), next, 'editor', counted);
    },
    (next) => after('1001 undos', repeat('undo', 1001), next, 'editor', counted),
    // A paste of nothing changes nothing and is still an edit to undo.
    (next) => {
      clipboard.writeText('');
      view.once('focused', () => after('paste nothing', ['paste'], next, 'plain'));
      view.relay(false, 'focus-editor', ['plain']);
    },
    (next) => after('undo the paste of nothing', ['undo'], next, 'plain'),
    (next) => {
      clipboard.writeText('again');
      after('paste before navigating', ['paste'], next, 'plain');
    },
    // Another page: the edits of the old one are not undone or redone into it.
    (next) => {
      view.once('ready', () => after('navigated', ['undo', 'redo'], next));
      view.navigate('data:text/html,' + encodeURIComponent(pageWith('second')));
    },
    (next) => {
      view.once('ready', () => {
        view.once('focused', () => {
          view.once('selected', () => after('cut across paragraphs', ['cut'], next));
          view.relay(false, 'select-across', []);
        });
        view.relay(false, 'focus-editor', []);
      });
      view.navigate('data:text/html,' + encodeURIComponent(pageWith('<div>one</div><div>two</div>')));
    },
    (next) => after('undo the cut across', ['undo'], () => {
      print({ clipboard: clipboard.readText().split('\n') });
      next();
    }),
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
