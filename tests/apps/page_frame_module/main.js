// A page's script uses the document frame module on its own frame. A style sheet it adds turns a
// paragraph green (its computed colour read before and after), the name it gives its frame is
// window.name (and a script's window.name changes it again), and text it commits goes into the
// focused contenteditable element at the caret, as an input method's would. A child frame's script
// names its frame through window.name, and its parent finds the frame's window under that name.
// The report's keys arrive sorted.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const child = `<script>
window.name = 'inner';
parent.childNamed(window.name);
</script>`;

const page = `<html><head><title>frame module</title></head><body>
<p id=p>text</p><div id=e contenteditable>ab</div>
<script>
const { currentFrame: frame } = process._linkedBinding('document_frame');
const before = getComputedStyle(p).color;
frame.addStyleSheetText('p { color: rgb(0, 128, 0) }');
const after = getComputedStyle(p).color;
const nameBefore = window.name;
frame.assignFrameName('main side');
const named = window.name;
window.name = 'renamed';
const renamed = window.name;
e.focus();
getSelection().collapse(e.firstChild, 1);
frame.commitText('X');
const committed = e.textContent;
window.childNamed = (name) => {
  pageChannel.post('report', { before, after, nameBefore, named, renamed, committed,
                               childName: name, foundByName: window[name] === frames[0] });
};
</script>
<iframe srcdoc="${child.replace(/"/g, '&quot;')}"></iframe>
</body></html>`;

app.on('ready', () => {
  const view = create({});
  view.once('report', (event, report) => {
    print(report);
    app.quit();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
