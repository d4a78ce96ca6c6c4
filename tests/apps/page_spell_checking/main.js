// A page installs a spell-check provider through the document frame module and focuses a
// contenteditable element; the application types " wrng word " after its text through the page
// view's keyboard. When the caret leaves a word (a space, or the first letter of the next word),
// the engine's spell checker sends the paragraph to the page's checker, which asks the provider
// about its words; letters typed inside a word send nothing. The page reports the text and the
// words its provider was asked (the misspelled one among them, no partial word but the one-letter
// start of a new word).
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = `<html><head><title>spell checking</title></head><body>
<div id=e contenteditable>Note</div>
<script>
const { currentFrame: frame } = process._linkedBinding('document_frame');
const asked = [];
frame.useSpellChecker('en-US', true, { checkWords: (word) => { asked.push(word); return word !== 'wrng'; } });
const e = document.getElementById('e');
e.addEventListener('input', () => pageChannel.post('typed', e.textContent.length));
pageChannel.on('settle', () => setTimeout(() => pageChannel.post('settled'), 0));
// The editor keeps a space at the end of the text as a no-break space; the report reads it as one.
pageChannel.on('report', () => pageChannel.post('report', e.textContent.replace(/\u00a0/g, ' '), [...new Set(asked)].sort()));
e.focus();
getSelection().collapse(e.firstChild, e.firstChild.length);
pageChannel.post('ready');
</script>
</body></html>`;

app.on('ready', () => {
  const view = create({});
  const text = ' wrng word ';
  const type = (index) => {
    if (index === text.length) {
      // The checks go out from posted tasks: a round trip through a timer of the page lets them
      // finish before the report.
      view.once('settled', () => {
        view.once('settled', () => {
          view.once('report', (event, typed, words) => {
            print({ typed, asked: words });
            app.quit();
          });
          view.relay(false, 'report', []);
        });
        view.relay(false, 'settle', []);
      });
      view.relay(false, 'settle', []);
      return;
    }
    const key = text[index];
    view.once('typed', () => type(index + 1));
    view.pushInputEvent({ type: 'keyPress', keyName: key });
    view.pushInputEvent({ type: 'character', keyName: key });
    view.pushInputEvent({ type: 'keyRelease', keyName: key });
  };
  view.once('ready', () => {
    view.focus();
    type(0);
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
