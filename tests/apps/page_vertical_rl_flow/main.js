// A running page with a 200 x 100 block whose lines run down from the right, at the view's
// top-left: its first paragraph stands at its right edge (x 190), the second, with 5px margins
// across its lines, left of it (x 175); a 30 x 20 float to the line-left comes next at the top
// (x 140); a box placed 3px from the top and 7px from the right sits at (182, 3). The page prints
// those rectangles as [left, top, width, height], whether the first paragraph's text lies on its
// line at the right and runs down it (taller than wide, whatever the font's widths), and the ids
// document.elementFromPoint finds on the two lines, the float and the block left of them. Below
// it, a second such block holds a line, then a block with a 30 x 20 float and one line, then a
// block of three lines: the float hangs out of its block, so the next block's first two lines
// start below it (down their lines) and the third at the top; the page prints the float's place
// in that block, where the lines start, how far each stands left of the one before it and what
// elementFromPoint finds on the float. A third
// block holds a 16 x 20 inline block of horizontal lines: it takes 20px down its line and 16
// across it, and the text after it starts at its foot. The application then clicks the second
// paragraph's text, and the page prints the id of the element the click reached.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');

const page = `<style>
body { margin: 0; font: 10px monospace; }
#flow { writing-mode: vertical-rl; width: 200px; height: 100px; position: relative; }
p { margin: 0; line-height: 10px; }
.v { writing-mode: vertical-rl; width: 200px; height: 100px; line-height: 10px; }
</style>
<div id=flow><p id=p1>ab cd</p><p id=p2 style="margin:0 5px">ef</p>
<div id=f style="float:left;width:30px;height:20px"></div>
<div id=a style="position:absolute;top:3px;right:7px;width:11px;height:13px"></div></div>
<div id=hang class=v><p>z</p><div><div id=hf style="float:left;width:30px;height:20px"></div>x</div>
<div><span id=h0>ab</span><br><span id=h1>cd</span><br><span id=h2>ef</span></div></div>
<div id=other class=v>ab<span id=ib style="display:inline-block;writing-mode:horizontal-tb;
width:16px;height:20px"></span><span id=after>ef</span></div>
<script>
const box = (r) => [r.left, r.top, r.width, r.height];
const hang_rect = () => document.getElementById('hang').getBoundingClientRect();
document.addEventListener('click', (event) => {
  console.log('clicked:' + event.target.id);
});
requestAnimationFrame(() => setTimeout(() => {
  const text = document.createRange();
  text.setStart(p1.firstChild, 0);
  text.setEnd(p1.firstChild, 5);
  const down = text.getBoundingClientRect();
  const answers = {
    paragraphs: [box(p1.getBoundingClientRect()), box(p2.getBoundingClientRect())],
    float: box(f.getBoundingClientRect()),
    placed: box(a.getBoundingClientRect()),
    text: [down.left >= 185 && down.right <= 201, down.height > 2 * down.width],
    found: [[195, 2], [180, 2], [150, 5], [60, 5]].map(([x, y]) => {
      const element = document.elementFromPoint(x, y);
      return element ? element.id : null;
    }),
  };
  const hang = hang_rect();
  const inHang = (r) => [r.left - hang.left, r.top - hang.top, r.width, r.height];
  answers.hanging = [inHang(hf.getBoundingClientRect()),
    [h0, h1, h2].map((line) => inHang(line.getBoundingClientRect())[1]),
    [h0, h1].map((line, i) => Math.round(line.getBoundingClientRect().left -
      [h1, h2][i].getBoundingClientRect().left)),
    document.elementFromPoint(hang.left + 165, hang.top + 5).id];
  const other = document.getElementById('other').getBoundingClientRect();
  const block = ib.getBoundingClientRect();
  answers.otherMode = [block.width, block.height, block.right <= other.right,
    block.left >= other.right - 20, after.getBoundingClientRect().top === block.bottom];
  console.log(Object.entries(answers).map(([name, answer]) => name + ':' + JSON.stringify(answer)).join(' '));
}));
</script>`;

const kept = [];
app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 400, initialHeight: 300 });
  const view = window.pageView;
  kept.push(window, view);
  view.on('page-log-report', (event, level, text) => {
    console.log(text);
    if (text.startsWith('clicked:')) {
      app.quit();
      return;
    }
    view.pushInputEvent({ type: 'buttonDown', x: 180, y: 5, button: 'left', clickCount: 1 });
    view.pushInputEvent({ type: 'buttonUp', x: 180, y: 5, button: 'left', clickCount: 1 });
  });
  setTimeout(() => {
    console.log('unfinished');
    app.exit(1);
  }, 20000).unref();
  view.navigate('data:text/html,' + encodeURIComponent(page));
  window.reveal();
});
