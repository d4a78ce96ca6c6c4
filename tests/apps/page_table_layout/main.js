// A running page prints one line of answers, each check by name, so a failing one shows which:
// the two 50px cells of a table without spacing stand side by side, the second's offsetLeft the
// first's plus its border box (52 with the 1px padding every cell has by default, 50 without
// padding); two display: table-cell spans sit on one line, the
// second right of the first; a cell spanning two columns is as wide as both with the spacing
// between; a press on a cell's area hits that cell; and an ordered list starting at 3 puts its
// first marker left of its item's text. A table of the collapsing border model under a caption
// gives each cell half of each border it shares: the 5px border wins over the thin ones beside
// it, a hidden border leaves none, and the table holds the outer halves. A table of automatic
// width whose first cell asks for 25% grows until that cell's 30px box gets its share: 120px,
// the other cell taking the 90px that its box needs.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<style>
body { margin: 0; font: 16px sans-serif; }
</style>
<table id="t" style="border-spacing:0"><tr><td id="a" style="width:50px;height:50px"></td><td id="b" style="width:50px;height:50px"></td></tr></table>
<div id="spans"><span id="s1" style="display:table-cell">one</span> <span id="s2" style="display:table-cell">two</span></div>
<table id="p" style="border-spacing:0"><tr><td id="c" style="width:50px;height:50px;padding:0"></td><td id="d" style="width:50px;height:50px;padding:0"></td></tr></table>
<table id="u" style="border-spacing:4px"><tr><td id="wide" colspan="2"></td></tr><tr><td style="width:30px;padding:0"></td><td style="width:30px;padding:0"></td></tr></table>
<ol start="3"><li id="item">three</li></ol>
<table id="k" style="border-collapse:collapse"><caption>c</caption><tr style="border:1px solid red"><td id="k1" style="width:50px;height:20px;padding:0;border:1px solid"></td><td id="k2" style="width:50px;padding:0;border:5px solid blue"></td><td id="k3" style="width:50px;padding:0;border-left:hidden;border-right:3px solid"></td></tr></table>
<table id="pc" style="border-spacing:0"><tr><td id="pc1" style="width:25%;padding:0"><div style="width:30px"></div></td><td style="padding:0"><div style="width:90px"></div></td></tr></table>
<script>
requestAnimationFrame(() => setTimeout(check));

function check() {
  const byId = (id) => document.getElementById(id);
  const rect = (id) => byId(id).getBoundingClientRect();
  const a = byId('a');
  const b = byId('b');
  const hit = document.elementFromPoint(rect('b').left + 25, rect('b').top + 25);
  const answers = {
    cells: [a.offsetLeft, b.offsetLeft - a.offsetLeft, a.offsetTop === b.offsetTop],
    table: [byId('t').offsetWidth, byId('t').offsetHeight],
    unpadded: [byId('d').offsetLeft - byId('c').offsetLeft, byId('p').offsetWidth],
    spans: [rect('s1').top === rect('s2').top, rect('s2').left >= rect('s1').right],
    wide: byId('wide').offsetWidth,
    hit: hit && hit.id,
    cellIndex: b.cellIndex,
    list: byId('item').getBoundingClientRect().left > 0,
    collapsed: [rect('k1').width, rect('k2').left - rect('k1').left, rect('k2').width,
                rect('k3').left - rect('k2').left, rect('k3').width, byId('k').offsetWidth,
                rect('k2').height, rect('k1').top === rect('k3').top],
    percent: [byId('pc').offsetWidth, byId('pc1').offsetWidth],
  };
  console.log(Object.entries(answers).map(([name, answer]) => name + ':' + JSON.stringify(answer)).join(' '));
}
</script>`;

// Layout answers come from a shown page: the view sits in a window.
const kept = [];
app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 400, initialHeight: 400 });
  const container = new PageViewContainer();
  container.setPlacement({ x: 0, y: 0, width: 400, height: 400 });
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
