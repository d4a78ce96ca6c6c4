// A running page prints one line of answers, each by name, as [left, top, width, height]. In a
// 100 x 80 vertical-lr box placed at (0, 0): top 10px and bottom 20px give a 50px tall box 5px from
// the left; bottom 5px and right 3px put a 7 x 9 box at (90, 66). In a horizontal 100 x 80 box at
// (0, 100): a vertical-rl box with left 5px, right 3px and width 7px keeps its right inset
// (x 90), where a vertical-lr one keeps its left (x 5). A vertical-lr block in a 200px wide
// horizontal one at (0, 200) is as tall as its 30px tall child, not the viewport; a horizontal
// block in a vertical-lr one below it, at (0, 230), is as wide as its 50px wide child. The two
// containing blocks stand 100px apart: the vertical-lr one adds its 80px height and its 20px
// bottom margin to the page's flow.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<style>
body { margin: 0; }
.cb { position: relative; width: 100px; height: 80px; }
.cb div { position: absolute; background: teal; }
</style>
<div class=cb style="writing-mode:vertical-lr;height:80px;margin-bottom:20px">
<div id=v1 style="top:10px;bottom:20px;left:5px;width:7px"></div>
<div id=v2 style="bottom:5px;right:3px;width:7px;height:9px"></div></div>
<div class=cb style="margin-bottom:20px">
<div id=rl style="writing-mode:vertical-rl;left:5px;right:3px;width:7px;height:9px"></div>
<div id=lr style="writing-mode:vertical-lr;left:5px;right:3px;width:7px;height:9px;top:20px"></div></div>
<div style="width:200px"><div id=o1 style="writing-mode:vertical-lr;background:olive"><div style="width:5px;height:30px"></div></div></div>
<div style="writing-mode:vertical-lr;height:60px"><div id=o2 style="writing-mode:horizontal-tb;background:olive"><div style="width:50px;height:5px"></div></div></div>
<script>
requestAnimationFrame(() => setTimeout(() => {
  const box = (id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  };
  const answers = {
    alongLines: box('v1'),
    fromTheFarSides: box('v2'),
    verticalRl: box('rl'),
    verticalLr: box('lr'),
    acrossHorizontal: box('o1'),
    acrossVertical: box('o2'),
    containers: Array.from(document.querySelectorAll(".cb")).map((e) => [e.offsetTop, e.offsetHeight, e.offsetWidth]),
  };
  console.log(Object.entries(answers).map(([name, answer]) => name + ':' + JSON.stringify(answer)).join(' '));
}));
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
