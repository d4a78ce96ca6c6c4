// A page installs a spell-check provider through the document frame module, then focuses a
// focusable element that is not editable and afterwards a contenteditable element holding text
// nobody typed. Focusing the editable element makes the engine's spell checker send its text to
// the page's checker (once: focusing it again asks nothing more); the other asks nothing. The
// page reports the words its provider was asked after each step.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = `<html><head><title>spelling on focus</title></head><body>
<div id=plain tabindex=0>plain wrds</div>
<div id=e contenteditable>some wrng text</div>
<script>
const { currentFrame: frame } = process._linkedBinding('document_frame');
const asked = [];
frame.useSpellChecker('en-US', true, { checkWords: (word) => { asked.push(word); return word !== 'wrng'; } });
const report = (step) => pageChannel.post('report', step, [...new Set(asked)].sort());
// The checks go out from posted tasks: two rounds through a timer of the page let them finish.
const settle = (step) => setTimeout(() => setTimeout(() => report(step), 0), 0);
pageChannel.on('plain', () => { document.getElementById('plain').focus(); settle('plain'); });
pageChannel.on('editable', () => { document.getElementById('e').focus(); settle('editable'); });
pageChannel.on('again', () => {
  document.getElementById('plain').focus();
  asked.length = 0;
  document.getElementById('e').focus();
  settle('again');
});
pageChannel.post('ready');
</script>
</body></html>`;

app.on('ready', () => {
  const view = create({});
  const steps = ['plain', 'editable', 'again'];
  const next = (index) => {
    if (index === steps.length) {
      app.quit();
      return;
    }
    view.once('report', (event, step, words) => {
      print({ step, asked: words });
      next(index + 1);
    });
    view.relay(false, steps[index], []);
  };
  view.once('ready', () => {
    view.focus();
    next(0);
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
