// A page with a rich editable paragraph and a plain-text-only editor. Control+I and Control+U
// pressed through the page view run the italic and underline commands as the user's key bindings
// do: each announces itself with a before-input event and reports its edit with an input event,
// both naming the formatting. In the plain-text editor the page's insertParagraph command starts
// a new paragraph (plain-text content takes paragraphs, unlike lists). Last, the page builds
// InputEvents from names: the names of the input types come back, others read as the empty text.
// After each step the page reports the events it saw and the markup; the application prints
// them and quits.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = `<html><head><title>input types</title></head><body>
<p id=rich contenteditable>alpha bravo charlie</p>
<div id=plain contenteditable=plaintext-only>one two</div>
<script>
const rich = document.getElementById('rich');
const plain = document.getElementById('plain');
let seen = [];
document.addEventListener('beforeinput', (e) => seen.push('before ' + e.inputType));
document.addEventListener('input', (e) => {
  seen.push(e.inputType);
  pageChannel.post('changed', seen.join(), rich.innerHTML);
  seen = [];
});
pageChannel.on('plain', () => {
  plain.focus();
  getSelection().collapse(plain.firstChild, 3);
  const ran = document.execCommand('insertParagraph');
  const listed = document.execCommand('insertOrderedList');
  pageChannel.post('plain', ran, listed, plain.innerHTML);
});
pageChannel.on('names', () => {
  const names = ['insertText', 'insertReplacementText', 'deleteByDrag', 'historyRedo',
                 'formatJustifyLeft', 'formatSetBlockTextDirection', 'InsertText', 'insertLink'];
  pageChannel.post('names', names.map((name) => new InputEvent('input', { inputType: name })
                                                      .inputType).join());
});
rich.focus();
getSelection().setBaseAndExtent(rich.firstChild, 6, rich.firstChild, 11);
pageChannel.post('ready', String(getSelection()));
</script>
</body></html>`;

app.on('ready', () => {
  const view = create({});
  const control = (key) => () => {
    view.pushInputEvent({ type: 'keyPress', keyName: key, modifiers: ['control'] });
    view.pushInputEvent({ type: 'keyRelease', keyName: key, modifiers: ['control'] });
  };
  const keys = [control('i'), control('u')];
  const run = (index) => {
    if (index === keys.length) {
      view.once('plain', (event, ran, listed, html) => {
        print({ plain: { ran, listed, html } });
        view.once('names', (event, names) => {
          print({ names });
          app.quit();
        });
        view.relay(false, 'names', []);
      });
      view.relay(false, 'plain', []);
      return;
    }
    view.once('changed', (event, events, html) => {
      print({ step: index, events, html });
      run(index + 1);
    });
    keys[index]();
  };
  view.once('ready', (event, selected) => {
    print({ selected });
    view.focus();
    run(0);
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
