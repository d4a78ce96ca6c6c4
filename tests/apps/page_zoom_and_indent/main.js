// A running page prints one line of answers, each check by name, so a failing one shows which:
// a box with zoom: 2 lays out at twice its size (its 100px width, 5px border and 10px height, as
// the unzoomed float around it measures them), so does a 20px child of another zoomed box, and
// getComputedStyle reads the box's values as written and its zoom as 2; and a paragraph with a hanging text indent starts its first line at
// its edge and its wrapped lines 20px in, as its text's client rectangles show; a zoomed box
// sized in ex inside calc() is as wide as one sized in ex alone plus the added pixel, and its
// client rectangle is as wide as its offset width.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<style>
body { margin: 0; font: 10px/10px monospace; }
#wrap, #childWrap { float: left; clear: left; }
#box { zoom: 2; width: 100px; height: 10px; border-left: 5px solid; }
#fit { zoom: 2; float: left; }
#child { width: 20px; height: 5px; }
p { clear: left; margin: 0; width: 200px; text-indent: 20px hanging; }
.ex { zoom: 2; height: 1px; }
</style><div id="wrap"><div id="box"></div></div>
<div id="childWrap"><div id="fit"><div id="child"></div></div></div>
<p id="para"><span id="text">aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll</span></p>
<div class="ex" id="exAlone" style="width: 4ex"></div>
<div class="ex" id="exCalc" style="width: calc(4ex + 1px)"></div>
<script>
requestAnimationFrame(() => setTimeout(check));

function check() {
  const byId = (id) => document.getElementById(id);
  const width = (id) => byId(id).getBoundingClientRect().width;
  const box = getComputedStyle(byId('box'));
  const starts = Array.from(byId('text').getClientRects()).map((r) => r.x);
  const answers = {
    wrapWidth: byId('wrap').offsetWidth,
    wrapHeight: byId('wrap').offsetHeight,
    childWrapWidth: byId('childWrap').offsetWidth,
    boxStyle: JSON.stringify([box.width, box.borderLeftWidth, box.zoom].join()),
    indent: JSON.stringify(getComputedStyle(byId('para')).textIndent),
    lines: starts.length > 1,
    firstLine: starts[0],
    wrappedLines: starts.slice(1).every((x) => x === 20),
    exCalc: Math.round(width('exCalc') - width('exAlone')),
    exRect: Math.abs(width('exCalc') - byId('exCalc').offsetWidth) < 1,
  };
  console.log(Object.entries(answers).map(([name, answer]) => name + ':' + answer).join(' '));
}
</script>`;

// Layout answers come from a shown page: the view sits in a window.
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
