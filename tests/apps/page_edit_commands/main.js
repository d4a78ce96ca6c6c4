// The page view's editing commands acting in the page: selectAll then copy puts the page's text
// on the desktop's clipboard, a copy with nothing selected (at first, and after deselect) leaves
// the clipboard as it was, and a search is answered under its request number.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const clipboard = process._linkedBinding('clipboard');
const print = (record) => console.log(JSON.stringify(record));

const page = `<html><head><title>edit commands</title></head><body>
<p>Hello <b>brave</b> world</p><div>Second line</div>
<script>pageChannel.on('settle', (event, n) => pageChannel.post('settled', n));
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
      let number = 0;
      view.once('query-results', (event, result) => {
        print({ search: { answersItsNumber: result.requestNo === number, last: result.isLastReply } });
        next();
      });
      number = view.searchText('brave');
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
