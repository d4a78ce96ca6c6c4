// A running page prints one line of answers, each check by name, so a failing one shows which:
// the scroll sizes of a scroll container and of a plain block before any change, after a script
// gives their children shadows and outlines (painted beyond the boxes, never scrolled to, so the
// sizes stay), after the shadow is taken away again, and after a child is widened (which lays the
// page out, and the scroll width follows).
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<style>
body { margin: 0; }
#scroller { overflow: auto; width: 100px; height: 50px; }
#inner { width: 150px; height: 80px; }
#plain { width: 100px; height: 40px; }
#child { width: 50px; height: 20px; }
</style>
<div id="scroller"><div id="inner"></div></div>
<div id="plain"><div id="child"></div></div>
<script>
requestAnimationFrame(() => setTimeout(check));

function check() {
  const byId = (id) => document.getElementById(id);
  const sizes = () => [byId('scroller').scrollWidth, byId('scroller').scrollHeight,
                       byId('plain').scrollWidth, byId('plain').scrollHeight];
  const answers = { before: sizes() };
  byId('child').style.boxShadow = '80px 0 0 red';
  byId('child').style.outline = '5px solid blue';
  byId('inner').style.boxShadow = '0 0 0 20px red';
  answers.painted = sizes();
  byId('child').style.boxShadow = 'none';
  answers.unpainted = sizes();
  byId('inner').style.width = '300px';
  answers.widened = sizes();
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
