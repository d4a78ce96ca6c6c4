// A running page prints one line of answers, each check by name: in a drawing, the outermost
// drawing keeps its relative position while a nested one does not, text asked to be inline-flex
// is a block and a group in display contents is inline; a floated inline grid in a flex container
// is a grid that does not float; a table with a scrolling overflow only shows it; a box that
// scrolls one axis makes the visible other axis auto.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<style>
svg, svg * { position: relative; }
#text { display: inline-flex; }
#group { display: contents; }
#item { float: left; display: inline-grid; }
#table { overflow-x: auto; }
#scroller { overflow-y: scroll; }
</style><svg id="outer"><svg id="inner"></svg><text id="text">t</text><g id="group"></g></svg>
<div style="display: flex"><span id="item">i</span></div>
<table id="table"><tr><td>c</td></tr></table><div id="scroller"></div><script>
requestAnimationFrame(() => setTimeout(check));

function check() {
  const style = (id) => getComputedStyle(document.getElementById(id));
  const answers = {
    outer: style('outer').position,
    inner: style('inner').position,
    text: style('text').display,
    group: style('group').display,
    item: [style('item').display, style('item').cssFloat],
    table: [style('table').overflowX, style('table').overflowY],
    scroller: [style('scroller').overflowX, style('scroller').overflowY],
  };
  console.log(Object.entries(answers).map(([name, answer]) => name + ':' + JSON.stringify(answer)).join(' '));
}
</script>`;

// Computed styles of a shown page: the view sits in a window.
const kept = [];
app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 400, initialHeight: 300 });
  const container = new PageViewContainer();
  container.setPlacement({ x: 0, y: 0, width: 400, height: 300 });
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
