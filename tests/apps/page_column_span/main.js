// A running page prints one line of answers, each by name. A 420px article in two columns 20px
// apart holds two 20px paragraphs, a heading with column-span: all and four 30px paragraphs:
// the paragraphs above the heading share one balanced row (at x 0 and 220), the heading stands
// across the article below them (5px margin above it), and the four below fill two columns
// 60px high under it; the article ends there. A point in the second column under the heading
// finds the third paragraph below it, one over the heading's right half the heading. Floats
// in columns are as wide as their columns side by side: two of a 50px box 10px apart, three of
// a 40px box with no gap, and for its minimum width one column of a 50px box, 30px at most.
// A gap of 5% in a 400px box is 20px: the second column starts 210px after the first.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<style>
body { margin: 0; font: 10px/10px sans-serif; }
p { margin: 0; }
</style>
<div id=m style="column-count:2;column-gap:20px;width:420px">
<p id=a style="height:20px">a</p><p id=b style="height:20px">b</p>
<h1 id=s style="column-span:all;height:10px;margin:5px 0 0;font-size:10px">heading</h1>
<p id=c style="height:30px">c</p><p id=d style="height:30px">d</p>
<p id=e style="height:30px">e</p><p id=f style="height:30px">f</p></div>
<div id=f1 style="float:left;column-count:2;column-gap:10px"><div style="width:50px;height:10px"></div></div>
<div id=f2 style="float:left;column-count:3;column-gap:0"><div style="width:40px;height:10px"></div></div>
<div id=f3 style="float:left;width:min-content;column-width:30px;column-gap:0"><div style="width:50px;height:10px"></div></div>
<div id=g style="clear:both;column-count:2;column-gap:5%;width:400px"><div id=g1 style="height:10px"></div><div id=g2 style="height:10px"></div></div>
<script>
requestAnimationFrame(() => setTimeout(() => {
  const byId = (id) => document.getElementById(id);
  const box = (id) => {
    const r = byId(id).getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  };
  const answers = {
    above: [box('a'), box('b')],
    heading: box('s'),
    below: [box('c'), box('d'), box('e'), box('f')],
    article: byId('m').offsetHeight,
    secondColumnPoint: document.elementFromPoint(300, 50).id,
    headingPoint: document.elementFromPoint(400, 30).id,
    floats: [byId('f1').offsetWidth, byId('f2').offsetWidth, byId('f3').offsetWidth],
    percentGap: [getComputedStyle(byId('g')).columnGap, box('g2')[0] - box('g1')[0], box('g1')[2]],
  };
  console.log(Object.entries(answers).map(([name, answer]) => name + ':' + JSON.stringify(answer)).join(' '));
}));
</script>`;

// Layout answers come from a shown page: the view sits in a window.
const kept = [];
app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 500, initialHeight: 300 });
  const container = new PageViewContainer();
  container.setPlacement({ x: 0, y: 0, width: 500, height: 300 });
  window.setAttachedView(container);
  window.reveal();
  const view = container.pageView;
  kept.push(window, container, view);
  view.once('page-log-report', (event, level, text) => {
    console.log(text);
    app.quit();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
