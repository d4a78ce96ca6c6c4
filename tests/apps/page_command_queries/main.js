// A page script's command queries answered by the page's editing commands: for a caret in bold
// editable text, a range starting there, a selection in plain text and a caret in an ordered
// list item, the page reports whether bold, delete, undo and the list commands are supported and
// enabled and what their states and values are; the application prints each answer.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = `<html><head><title>command queries</title></head><body>
<div id=e contenteditable><b>ab</b>cd</div><p id=n>plain</p>
<div contenteditable><ol><li id=item>x</li></ol></div>
<script>
const d = document;
const ask = (label) => ({
  at: label,
  supported: d.queryCommandSupported('bold'),
  enabled: ['bold', 'delete', 'undo', 'formatBlock'].map((name) => d.queryCommandEnabled(name)),
  bold: [d.queryCommandState('bold'), d.queryCommandIndeterm('bold'), d.queryCommandValue('bold')],
  lists: [d.queryCommandState('insertOrderedList'), d.queryCommandState('insertUnorderedList')],
  menuOnly: d.queryCommandSupported('ToggleBold'),
});
const bold = d.getElementById('e').firstChild.firstChild;
const plain = d.getElementById('n').firstChild;
const answers = [];
getSelection().setBaseAndExtent(bold, 1, bold, 1);
answers.push(ask('caret in bold'));
getSelection().setBaseAndExtent(bold, 1, d.getElementById('e').lastChild, 1);
answers.push(ask('range from bold'));
getSelection().setBaseAndExtent(plain, 1, plain, 3);
answers.push(ask('range in plain text'));
const item = d.getElementById('item').firstChild;
getSelection().setBaseAndExtent(item, 0, item, 0);
answers.push(ask('caret in a list item'));
pageChannel.post('answers', JSON.stringify(answers));
</script>
</body></html>`;

app.on('ready', () => {
  const view = create({});
  view.once('answers', (event, answers) => {
    for (const answer of JSON.parse(answers)) print(answer);
    app.quit();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
