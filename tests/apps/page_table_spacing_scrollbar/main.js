// A running page prints one line of answers, each check by name: a table without a style of its
// own keeps 2px between and around its cells (two 20px cells make it 46px wide, the second at
// 24px) and reads that spacing back, as one value and per axis; one with border-spacing: 5px 3px
// reads both. The inset shorthand places an absolutely positioned box in a 200 x 100 box (10px
// 20px: at (20, 10), 160 x 80; 5px: at (5, 5), 190 x 90) and reads back, computed and inline.
// A 100 x 50 overflow: auto box whose content is too tall gives 15px of its width to the bar;
// one whose content is too wide gives 15px of its height. Enumerating a computed and an inline
// declaration lists every property, the last-added ones (inset, accentColor, colorScheme) too.
// By default a table's width measures its border box, a header cell is centred, and a table with a
// border attribute draws it grey.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<style>
body { margin: 0; font: 10px/10px sans-serif; }
td { padding: 0; }
</style>
<table id=t><tr><td id=c1><div style="width:20px;height:10px"></div></td><td id=c2><div style="width:20px;height:10px"></div></td></tr></table>
<table id=t2 style="border-spacing: 5px 3px"><tr><td><div style="width:20px;height:10px"></div></td></tr></table>
<div id=rel style="position:relative;width:200px;height:100px">
<div id=ins style="position:absolute;inset:10px 20px;"></div>
<div id=ins1 style="position:absolute;inset:5px;"></div></div>
<div id=sc style="overflow:auto;width:100px;height:50px"><div style="height:200px"></div></div>
<div id=sch style="overflow:auto;width:100px;height:50px"><div style="width:300px;height:10px"></div></div>
<table id=t3 style="width:100px;border:5px solid"><tr><th id=h>x</th></tr></table>
<table id=t4 border=1><tr><td>y</td></tr></table>
<script>
requestAnimationFrame(() => setTimeout(() => {
  const byId = (id) => document.getElementById(id);
  const cs = (id) => getComputedStyle(byId(id));
  const enumerated = (declaration) => {
    const seen = new Set();
    for (const name in declaration) seen.add(name);
    return ['marginTop', 'inset', 'accentColor', 'colorScheme'].map((name) => seen.has(name));
  };
  const answers = {
    spacing: cs('t').borderSpacing,
    spacingLonghands: [cs('t').webkitBorderHorizontalSpacing, cs('t').webkitBorderVerticalSpacing],
    spacing2: cs('t2').borderSpacing,
    tableWidth: byId('t').offsetWidth,
    cell2: byId('c2').offsetLeft,
    inset: [byId('ins').offsetLeft, byId('ins').offsetTop, byId('ins').offsetWidth, byId('ins').offsetHeight],
    inset1: [byId('ins1').offsetLeft, byId('ins1').offsetTop, byId('ins1').offsetWidth, byId('ins1').offsetHeight],
    insetRead: [cs('ins').inset, cs('ins1').inset],
    insetInline: byId('ins').style.inset,
    client: [byId('sc').clientWidth, byId('sc').clientHeight, byId('sc').offsetWidth],
    clientH: [byId('sch').clientWidth, byId('sch').clientHeight],
    enumerated: [enumerated(cs('ins')), enumerated(byId('ins').style)],
    tableDefaults: [byId('t3').offsetWidth, cs('h').textAlign, cs('t4').borderTopColor],
  };
  console.log(Object.entries(answers).map(([name, answer]) => name + ':' + JSON.stringify(answer)).join(' '));
}));
</script>`;

// Layout answers come from a shown page: the view sits in a window.
const kept = [];
app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 400, initialHeight: 600 });
  const container = new PageViewContainer();
  container.setPlacement({ x: 0, y: 0, width: 400, height: 600 });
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
