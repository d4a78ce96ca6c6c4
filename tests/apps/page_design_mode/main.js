// Design mode makes a whole document editable: once a page script turns it on, its plain
// paragraph matches :read-write, the bold command is enabled there and typed text goes in; once
// it is off again the paragraph is read-only and typing changes nothing. The application prints
// one record per state.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = `<html><head><title>design mode</title></head><body>
<p id=p>abc</p>
<script>
const d = document;
const p = d.getElementById('p');
const states = [];
const type = (label) => {
  getSelection().setBaseAndExtent(p.firstChild, 1, p.firstChild, 1);
  states.push({ at: label, designMode: d.designMode, readWrite: p.matches(':read-write'),
                userModify: getComputedStyle(p).webkitUserModify,
                boldEnabled: d.queryCommandEnabled('bold'),
                typed: d.execCommand('insertText', false, 'X'), text: p.textContent });
};
type('initially');
d.designMode = 'on';
type('design mode on');
d.designMode = 'off';
type('design mode off');
pageChannel.post('states', JSON.stringify(states));
</script>
</body></html>`;

app.on('ready', () => {
  const view = create({});
  view.once('states', (event, states) => {
    for (const state of JSON.parse(states)) print(state);
    app.quit();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
