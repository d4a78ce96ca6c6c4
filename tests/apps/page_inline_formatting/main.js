// A running page prints one line of answers, each check by name: a block inside an inline box
// splits the inline's content into three lines of 20px (the block on the middle one), and a block
// inside a relatively positioned inline box moves with it.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<style>
body { margin: 0; font: 20px/1 monospace; }
#moving { position: relative; left: 7px; top: 3px; }
</style>
<div id="split"><span>X<div id="inner">X</div>X</span></div>
<div id="moved"><span id="moving">X<div id="carried">X</div></span></div>
<script>
requestAnimationFrame(() => setTimeout(check));

function check() {
  const rect = (id) => document.getElementById(id).getBoundingClientRect();
  const answers = {
    split: rect('split').height,
    inner: [rect('inner').top - rect('split').top, rect('inner').width === rect('split').width],
    carried: [rect('carried').left - rect('moved').left, rect('carried').top - rect('moved').top],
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
