// A running page grows large forms, text and matches and the application works on them: 20,000
// options appended to a select keep their order and choice, an options length past 100,000 is
// refused with a console warning and a length of 0 empties the select, checking each of 20,000
// radio buttons of one group leaves one checked, a copy after select all of 20,000 paragraphs
// takes their text, and a search of a text found 20,000 times counts its first 1,000 matches.
// Each finishes well inside the test's time.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const clipboard = process._linkedBinding('clipboard');
const print = (record) => console.log(JSON.stringify(record));

const page = `<html><body>
<script>
const count = 20000;
pageChannel.on('forms', () => {
  const select = document.createElement('select');
  document.body.appendChild(select);
  for (let i = 0; i < count; ++i) select.appendChild(new Option('o' + i, String(i)));
  const appended = [select.length, select.selectedIndex, select.options[count - 1].text];
  select.length = 2147483647;
  const afterLength = [select.length];
  select.length = 0;
  afterLength.push(select.length, select.selectedIndex);
  const form = document.createElement('form');
  document.body.appendChild(form);
  for (let i = 0; i < count; ++i) {
    const radio = document.createElement('input');
    radio.type = 'radio';
    radio.name = 'r';
    form.appendChild(radio);
  }
  for (const radio of form.elements) radio.checked = true;
  const checked = [form.querySelectorAll(':checked').length, form.elements[count - 1].checked];
  select.remove();
  form.remove();
  // The paragraphs the copy and the search read.
  const paragraphs = document.createDocumentFragment();
  for (let i = 0; i < count; ++i) {
    const p = document.createElement('p');
    p.textContent = 'ab cd';
    paragraphs.appendChild(p);
  }
  document.body.appendChild(paragraphs);
  pageChannel.post('forms', appended, afterLength, checked);
});
pageChannel.on('settle', (event, n) => pageChannel.post('settled', n));
pageChannel.post('ready');
</script>
</body></html>`;

app.on('ready', () => {
  const view = create({});
  const warnings = [];
  view.on('page-log-report', (event, level, text) => {
    if (text.includes('list length')) warnings.push(level + ' ' + text);
  });
  // The page's copy reaches the clipboard through the main process after the command: two round
  // trips to the page let everything it sent before them arrive.
  const settle = (then) => {
    view.once('settled', () => {
      view.once('settled', then);
      view.relay(false, 'settle', [2]);
    });
    view.relay(false, 'settle', [1]);
  };
  view.once('forms', (event, appended, afterLength, checked) => {
    print({ appended, afterLength, checked });
    view.selectAll();
    view.copy();
    settle(() => {
      const lines = clipboard.readText().split('\n').filter((line) => line !== '');
      print({ copiedLines: lines.length, first: lines[0], last: lines[lines.length - 1] });
      view.once('query-results', (event, result) => {
        print({ matched: result.matched, active: result.currentMatchNumber, warnings });
        app.quit();
      });
      view.searchText('cd');
    });
  });
  view.once('ready', () => view.relay(false, 'forms', []));
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
