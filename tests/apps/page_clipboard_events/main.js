// The page selects one word of a plain paragraph; Control+C pressed through the page view copies
// it (the page hears beforecopy and copy, the copy event's clipboardData writable and empty) and
// the desktop's clipboard holds the word. The page then focuses a contenteditable element with a
// caret in it, and Control+V pastes the word there: the paste event's clipboardData carries it as
// text/plain. Last, the page's own execCommand('paste') and execCommand('copy') are refused under
// the page's default settings: both report false, fire no clipboard event and change nothing.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const clipboard = process._linkedBinding('clipboard');
const print = (record) => console.log(JSON.stringify(record));

const page = `<html><head><title>clipboard events</title></head><body>
<p id=source>copy this word please</p>
<div id=editor contenteditable>[]</div>
<script>
const heard = [];
for (const type of ['beforecopy', 'copy', 'paste']) {
  document.addEventListener(type, (event) => {
    const data = event.clipboardData;
    heard.push({
      type,
      target: event.target.id || event.target.nodeName,
      trusted: event.isTrusted,
      types: data ? Array.from(data.types).join() : null,
      text: data ? data.getData('text/plain') : null,
    });
  });
}
const editor = document.getElementById('editor');
editor.addEventListener('input', (event) =>
    pageChannel.post('pasted', event.inputType, editor.textContent, JSON.stringify(heard.splice(0))));
pageChannel.on('settle', (event, n) => pageChannel.post('settled', n));
pageChannel.on('heard', () => pageChannel.post('heard', JSON.stringify(heard.splice(0))));
pageChannel.on('focus-editor', () => {
  editor.focus();
  const text = editor.firstChild;
  getSelection().setBaseAndExtent(text, 1, text, 1);
  pageChannel.post('focused', String(document.activeElement.id));
});
pageChannel.on('script-commands', () => {
  const before = editor.textContent;
  const paste = document.execCommand('paste');
  const source = document.getElementById('source').firstChild;
  getSelection().setBaseAndExtent(source, 0, source, 4);
  const copy = document.execCommand('copy');
  pageChannel.post('script-results', paste, copy, editor.textContent === before,
                   JSON.stringify(heard.splice(0)));
});
const word = document.getElementById('source').firstChild;
getSelection().setBaseAndExtent(word, 10, word, 14);
pageChannel.post('ready', String(getSelection()));
</script>
</body></html>`;

app.on('ready', () => {
  const view = create({});
  const press = (keyName, modifiers) => {
    view.pushInputEvent({ type: 'keyPress', keyName, modifiers });
    view.pushInputEvent({ type: 'keyRelease', keyName, modifiers });
  };
  // The page's clipboard writes reach the desktop's clipboard through the main process: two round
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
      press('c', ['control']);
      settle(() => {
        view.once('heard', (event, heard) => {
          for (const record of JSON.parse(heard)) print(record);
          print({ clipboard: clipboard.readText() });
          next();
        });
        view.relay(false, 'heard', []);
      });
    },
    (next) => {
      view.once('focused', (event, id) => {
        print({ focused: id });
        view.once('pasted', (event, inputType, text, heard) => {
          for (const record of JSON.parse(heard)) print(record);
          print({ inputType, text });
          next();
        });
        press('v', ['control']);
      });
      view.relay(false, 'focus-editor', []);
    },
    (next) => {
      clipboard.writeText('kept');
      view.once('script-results', (event, paste, copy, unchanged, heard) => {
        settle(() => {
          print({ scriptPaste: paste, scriptCopy: copy, unchanged, heard: JSON.parse(heard),
                  clipboard: clipboard.readText() });
          next();
        });
      });
      view.relay(false, 'script-commands', []);
    },
  ];
  const run = (index) => {
    if (index === steps.length) {
      app.quit();
      return;
    }
    steps[index](() => run(index + 1));
  };
  view.once('ready', (event, selected) => {
    print({ selected });
    view.focus();
    run(0);
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
