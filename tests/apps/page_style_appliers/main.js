// A running page prints one line of answers, each check by name, so a failing one shows which:
// getComputedStyle reads back the vector-graphics paints, opacities and shape lengths (unzoomed
// on a zoomed box), the single-axis transform and perspective origins beside the two-axis ones
// (against the laid-out box), the line clamp, the named page, the text size adjustment and the
// motion path the style sheet gives (its longhands, and the offset shorthand read back from
// them, also where the shorthand set them); a child inherits the fill and the text size adjustment but
// not the shape lengths, the line clamp or the page; and a 10px line of 10px text, whose leading
// leaves no room, grows to hold emphasis marks over or under it (by half the font's size beyond
// the font's ascent or descent).
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<style>
body { margin: 0; font: 10px/10px monospace; }
#shape { zoom: 2; color: blue; fill: currentcolor; fill-opacity: 0.5; stroke: red;
  stroke-width: 3px; cx: 10px; r: 4px; rx: auto; d: path('M 0 0 L 10 10'); }
#box { width: 200px; height: 100px; transform-origin: 10px 20px;
  -webkit-transform-origin-y: 25%; -webkit-perspective-origin-x: right; }
#moved { offset: path('M 0 0 V 50') 40px 90deg auto; }
#clamp { -webkit-line-clamp: 2; page: cover; text-size-adjust: 80%;
  offset-path: path('M 0 0 H 100'); offset-distance: 30%; }
p { margin: 0; line-height: 10px; }
#marked { -webkit-text-emphasis: dot; }
#under { -webkit-text-emphasis: dot; -webkit-text-emphasis-position: under; }
</style><div id="shape"><span id="shapeChild"></span></div>
<div id="box"></div>
<div id="clamp"><span id="clampChild"></span></div><div id="moved"></div>
<p id="plain">ab</p><p id="marked">ab</p><p id="under">ab</p>
<script>
requestAnimationFrame(() => setTimeout(check));

function check() {
  const value = (id, name) =>
      getComputedStyle(document.getElementById(id)).getPropertyValue(name);
  const height = (id) => document.getElementById(id).offsetHeight;
  const values = (id, names) => names.map((name) => value(id, name)).join(';');
  const answers = {
    paints: values('shape', ['fill', 'fill-opacity', 'stroke', 'stroke-width']),
    shape: values('shape', ['cx', 'r', 'rx', 'd']),
    shapeChild: values('shapeChild', ['fill', 'stroke-width', 'cx', 'd']),
    origins: values('box', ['transform-origin', '-webkit-transform-origin-y',
                            '-webkit-perspective-origin-x', 'perspective-origin']),
    clamp: values('clamp', ['-webkit-line-clamp', 'page', 'text-size-adjust']),
    motion: values('clamp', ['offset-path', 'offset-distance', 'offset']),
    moved: values('moved', ['offset', 'offset-distance', 'offset-rotate']),
    clampChild: values('clampChild', ['-webkit-line-clamp', 'page', 'text-size-adjust']),
    emphasisRoom: [height('marked') - height('plain'), height('under') - height('plain')].join(),
  };
  console.log(Object.entries(answers).map(([name, answer]) => name + ':' + answer).join(' '));
}
</script>`;

// Values against the laid-out box come from a shown page: the view sits in a window.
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
