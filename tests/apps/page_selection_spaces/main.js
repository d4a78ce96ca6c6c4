// A page selects each of its paragraphs, which mix text, white space that collapses away and
// images, and reads the selection as text: each reads with the spaces the page shows, one where
// collapsed white space stood before an image and none at a paragraph's start. The application
// prints one record per paragraph.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = `<html><head><title>selection spaces</title></head><body>
<p id=double>a  <img width=5 height=5>b</p>
<p id=collapsed>a <b> </b><img width=5 height=5>b</p>
<p id=leading><b> </b><img width=5 height=5>b</p>
<p id=after>a<img width=5 height=5> b</p>
<p id=both>a <img width=5 height=5> b</p>
<script>
const read = [];
for (const p of document.querySelectorAll('p')) {
  getSelection().setBaseAndExtent(p, 0, p, p.childNodes.length);
  read.push({ paragraph: p.id, text: String(getSelection()) });
}
pageChannel.post('read', JSON.stringify(read));
</script>
</body></html>`;

app.on('ready', () => {
  const view = create({});
  view.once('read', (event, read) => {
    for (const record of JSON.parse(read)) print(record);
    app.quit();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
