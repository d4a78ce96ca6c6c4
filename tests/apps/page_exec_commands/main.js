// A page script edits a contenteditable element through document.execCommand: it makes a list
// of a paragraph, indents and outdents the item, turns a paragraph into a heading and links a
// word, reporting the command's result and the element's markup after each; then it asks which
// commands are enabled with a caret in the element and with a selection outside it. The
// application prints each report.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = `<html><head><title>exec commands</title></head><body>
<div id=e contenteditable><p id=a>ab</p><p id=b>cd</p><p id=c>go here</p></div><p id=n>plain</p>
<script>
const d = document;
const e = d.getElementById('e');
// The text node holding the given text inside the root.
const textOf = (text, root = e) => {
  const walker = d.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let node; (node = walker.nextNode());) if (node.data.includes(text)) return node;
  return null;
};
const caretIn = (text) => {
  const node = textOf(text);
  getSelection().setBaseAndExtent(node, 1, node, 1);
};
const reports = [];
const run = (select, name, value) => {
  try {
    select();
    const result = value === undefined ? d.execCommand(name) : d.execCommand(name, false, value);
    reports.push({ command: name, result, html: e.innerHTML });
  } catch (error) {
    reports.push({ command: name, error: String(error) });
  }
};
run(() => caretIn('ab'), 'insertUnorderedList');
run(() => caretIn('ab'), 'indent');
run(() => caretIn('ab'), 'outdent');
run(() => caretIn('cd'), 'formatBlock', '<h2>');
run(() => {
  const go = textOf('go');
  getSelection().setBaseAndExtent(go, 0, go, 2);
}, 'createLink', 'https://example.com/');
const names = ['insertUnorderedList', 'indent', 'outdent', 'formatBlock', 'createLink',
  'noSuchCommand'];
caretIn('cd');
reports.push({ enabledInEditable: names.map((name) => d.queryCommandEnabled(name)) });
const plain = d.getElementById('n').firstChild;
getSelection().setBaseAndExtent(plain, 0, plain, 3);
reports.push({ enabledOutside: names.map((name) => d.queryCommandEnabled(name)) });
pageChannel.post('reports', JSON.stringify(reports));
</script>
</body></html>`;

app.on('ready', () => {
  const view = create({});
  view.once('reports', (event, reports) => {
    for (const report of JSON.parse(reports)) print(report);
    app.quit();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
