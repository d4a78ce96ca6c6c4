// The page view's editing commands acting in the page: selectAll then copy puts the page's text
// on the desktop's clipboard, a copy with nothing selected (at first, and after deselect) leaves
// the clipboard as it was, searches count the matches and go on from the active one, paste puts
// what the application wrote to the clipboard into the focused editable element, and cut moves
// its selected text to the clipboard.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const clipboard = process._linkedBinding('clipboard');
const print = (record) => console.log(JSON.stringify(record));

const page = `<html><head><title>edit commands</title></head><body>
<p>Hello <b>brave</b> world</p><div>Second line, brave too</div>
<script>pageChannel.on('settle', (event, n) => pageChannel.post('settled', n));
// The editable element comes once the copies of the whole page are done.
let editor = null;
const events = [];
pageChannel.on('focus-editor', () => {
  editor = document.createElement('div');
  editor.contentEditable = 'true';
  editor.textContent = 'typed';
  document.body.appendChild(editor);
  for (const type of ['paste', 'cut', 'beforeinput'])
    editor.addEventListener(type, (e) => events.push(e.inputType || type));
  editor.focus();
  pageChannel.post('focused');
});
pageChannel.on('report', () => pageChannel.post('reported', editor.textContent, events.join()));
pageChannel.post('ready')</script>
</body></html>`;

app.on('ready', () => {
  const view = create({});
  // The page's copy reaches the clipboard through the main process after the command: two round
  // trips to the page let everything it sent before them arrive.
  const settle = (then) => {
    view.once('settled', () => {
      view.once('settled', then);
      view.relay(false, 'settle', [2]);
    });
    view.relay(false, 'settle', [1]);
  };
  const steps = [
    (next) => {
      clipboard.writeText('before');
      view.copy();
      settle(() => { print({ nothingSelected: clipboard.readText() }); next(); });
    },
    (next) => {
      view.selectAll();
      view.copy();
      settle(() => { print({ selectAllCopy: clipboard.readText().split('\n') }); next(); });
    },
    (next) => {
      clipboard.writeText('kept');
      view.deselect();
      view.copy();
      settle(() => { print({ afterDeselect: clipboard.readText() }); next(); });
    },
    (next) => {
      // Searches: the matches counted, the active one's ordinal going on with repeated searches
      // and wrapping around, exact case, backwards.
      const searches = [['brave'], ['brave', { repeated: true }], ['brave', { repeated: true }],
                        ['BRAVE', { exactCase: true }], ['brave', { onwards: false }]];
      const answers = [];
      const ask = () => {
        if (answers.length === searches.length) {
          print({ searches: answers });
          next();
          return;
        }
        let number = 0;
        view.once('query-results', (event, result) => {
          answers.push([result.requestNo === number, result.matched, result.currentMatchNumber,
                        result.matchedBounds.width > 0, result.isLastReply]);
          ask();
        });
        number = view.searchText(...searches[answers.length]);
      };
      ask();
    },
    (next) => {
      // The application's text, pasted at the caret the focused editor got at its start.
      clipboard.writeText('pasted ');
      view.once('focused', () => {
        view.paste();
        view.once('reported', (event, text, events) => {
          print({ pasted: text, events });
          next();
        });
        view.relay(false, 'report', []);
      });
      view.relay(false, 'focus-editor', []);
    },
    (next) => {
      // Select all in the focused editor takes its content; cut moves it to the clipboard.
      view.selectAll();
      view.cut();
      settle(() => {
        view.once('reported', (event, text, events) => {
          print({ afterCut: text, clipboard: clipboard.readText(), events });
          next();
        });
        view.relay(false, 'report', []);
      });
    },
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
