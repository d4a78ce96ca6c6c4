// A contenteditable paragraph whose middle word the page selects: Control+B pressed through the
// page view runs the bold command as the user's key binding does, so the word alone goes into a b
// element; a second Control+B takes it out again, and the page view's undo puts the bold word
// back. After each step the page reports its markup and the input type of the input event the
// step caused; the application prints them and quits.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = `<html><head><title>bold key</title></head><body>
<p id=e contenteditable>alpha bravo charlie</p>
<script>
const e = document.getElementById('e');
e.addEventListener('input', (event) => pageChannel.post('changed', event.inputType, e.innerHTML));
e.focus();
const text = e.firstChild;
getSelection().setBaseAndExtent(text, 6, text, 11);
pageChannel.post('ready', String(getSelection()));
</script>
</body></html>`;

app.on('ready', () => {
  const view = create({});
  const controlB = () => {
    view.pushInputEvent({ type: 'keyPress', keyName: 'b', modifiers: ['control'] });
    view.pushInputEvent({ type: 'keyRelease', keyName: 'b', modifiers: ['control'] });
  };
  const steps = [controlB, controlB, () => view.undo()];
  const run = (index) => {
    if (index === steps.length) {
      app.quit();
      return;
    }
    view.once('changed', (event, inputType, html) => {
      print({ step: index, inputType, html });
      run(index + 1);
    });
    steps[index]();
  };
  view.once('ready', (event, selected) => {
    print({ selected });
    view.focus();
    run(0);
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
