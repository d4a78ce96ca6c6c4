// Bold turned on at a caret waits for the next typed text: the command state says bold at once
// while the markup is unchanged, the typed text comes out bold and later typed text at that place
// stays bold; once the caret moves elsewhere the waiting style is gone and the text typed there
// is plain. The application prints one record per step.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = `<html><head><title>typing style</title></head><body>
<div id=e contenteditable><div id=p>abc</div><div id=q>def</div></div>
<script>
const d = document;
const p = d.getElementById('p');
const q = d.getElementById('q');
const steps = [];
const note = (label) => steps.push({ at: label, bold: d.queryCommandState('bold'),
                                     markup: p.innerHTML, other: q.innerHTML });
getSelection().setBaseAndExtent(p.firstChild, 3, p.firstChild, 3);
note('caret');
d.execCommand('bold');
note('bold at caret');
d.execCommand('insertText', false, 'X');
d.execCommand('insertText', false, 'Y');
note('typed');
getSelection().setBaseAndExtent(q.firstChild, 0, q.firstChild, 0);
note('moved');
d.execCommand('insertText', false, 'Z');
note('typed after moving');
pageChannel.post('steps', JSON.stringify(steps));
</script>
</body></html>`;

app.on('ready', () => {
  const view = create({});
  view.once('steps', (event, steps) => {
    for (const step of JSON.parse(steps)) print(step);
    app.quit();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
