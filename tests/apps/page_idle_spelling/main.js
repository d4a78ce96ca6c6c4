// Misspellings in text that came with the page are found in idle time. The page installs its
// spelling provider, then adds one character at the end of the first of two editable elements;
// the second one nobody touches. A short while later, once the page is quiet, the idle-time scan walks the document's editable
// elements and sends their text to the provider, the second one's included, whose word "wrold"
// the provider rejects. While the edit's typing stays open nothing is sent for the word being
// typed, so the first words reach the provider only after the quiet interval (a second). The
// page reports the words the provider was asked and whether the first came after that interval;
// the application prints them and quits. Run with the idle-time spell-checking feature on.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = `<html><head><title>idle spelling</title></head><body>
<p id=a contenteditable>fine words</p>
<p id=b contenteditable>hello wrold</p>
<script>
const { currentFrame: frame } = process._linkedBinding('document_frame');
const asked = new Set();
let askedFirst = -1;
const edited = Date.now();
frame.useSpellChecker('en-US', true, {
  checkWords: (word) => {
    if (askedFirst < 0) askedFirst = Date.now() - edited;
    asked.add(word);
    return word !== 'wrold';
  },
});
// An edit at the end of the first element; the second is only reached by the idle-time scan.
const a = document.getElementById('a');
a.focus();
getSelection().collapse(a.firstChild, a.firstChild.length);
document.execCommand('insertText', false, '!');
const report = () => {
  if (!asked.has('wrold') && Date.now() - edited < 5000) {
    setTimeout(report, 50);
    return;
  }
  // Nothing goes out while the typing stays open: the words wait for the quiet interval of the
  // idle-time scan.
  pageChannel.post('checked', [...asked].sort(), askedFirst >= 1000);
};
setTimeout(report, 50);
</script>
</body></html>`;

app.on('ready', () => {
  const view = create({});
  view.on('checked', (event, asked, afterQuietInterval) => {
    print({ asked, afterQuietInterval });
    app.quit();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
