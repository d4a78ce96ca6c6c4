// Caret places a page script reaches with its selection's modify(): a document that ends with
// editable content still has an end (a caret in the plain text above moves there; extending to it
// stops where the editable content begins), and a caret inside that content moves to the content's
// own start; a run of collapsed spaces is one step wide either way; a caret after a first letter
// steps left and back to the place before the letter, not into the paragraph above; on a line
// that holds only a line break the line's start and end are both the place before the break. The
// application prints one record per move: the text the focus is in, its offset and the selected
// text.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = `<html><head><title>editing places</title></head><body>
<style>#fl::first-letter { font-size: 30px }</style>
<p id=a>ab</p><div contenteditable><p id=in>cd</p><p id=ws>a     b</p><p id=fl>klm</p>
<p id=br>ab<br><br>cd</p></div>
<script>
const s = getSelection();
const at = (id, offset) => s.setBaseAndExtent(document.getElementById(id).firstChild, offset,
                                              document.getElementById(id).firstChild, offset);
const moves = [];
const note = (label) => moves.push({
  move: label, offset: s.focusOffset, selected: s.toString(),
  focus: s.focusNode && (s.focusNode.nodeType === 3 ? s.focusNode.textContent : s.focusNode.id) });
at('a', 1);
s.modify('move', 'forward', 'documentboundary');
note('to the document end from plain text');
at('a', 1);
s.modify('extend', 'forward', 'documentboundary');
note('extended to the document end from plain text');
at('in', 1);
s.modify('move', 'backward', 'documentboundary');
note('to the start from editable text');
at('ws', 1);
s.modify('move', 'forward', 'character');
note('forward over collapsed spaces');
s.modify('move', 'backward', 'character');
note('back over collapsed spaces');
at('fl', 1);
s.modify('move', 'left', 'character');
note('left from after a first letter');
at('fl', 1);
s.modify('move', 'backward', 'character');
note('back from after a first letter');
const br = document.getElementById('br');
s.collapse(br, 2);
s.modify('move', 'forward', 'lineboundary');
note('to the end of a line of only a break');
s.collapse(br, 2);
s.modify('move', 'backward', 'lineboundary');
note('to the start of a line of only a break');
pageChannel.post('moves', JSON.stringify(moves));
</script>
</body></html>`;

app.on('ready', () => {
  const view = create({});
  view.once('moves', (event, moves) => {
    for (const move of JSON.parse(moves)) print(move);
    app.quit();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
