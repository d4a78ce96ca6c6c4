// A running page prints one line of answers, each check by name, so a failing one shows which: a
// left float with text beside it (the text starts past the float and narrows its lines), a block
// with clear: left placed below the float, an absolutely positioned box placed from its relatively
// positioned container's padding box (its offsets read from that container, its offset parent), a
// relative offset that moves a box but not what follows it, a shrink-to-fit absolute box as wide as
// its text, and a scroll container whose child scrolls into view at its top, at its bottom and
// centred, and not at all once in view; a right-to-left scroll container that starts scrolled to
// its right end and scrolls left to 0; a box taken over by a block that becomes positioned; and
// the overflow of a 50px high body, which the viewport takes, so the body does not scroll.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<style>
body { margin: 0; font: 16px sans-serif; }
#box { position: relative; width: 300px; padding: 10px; }
#float { float: left; width: 100px; height: 50px; }
#cleared { clear: left; height: 10px; }
#abs { position: absolute; left: 20px; top: 30px; width: 40px; height: 40px; }
#rel { position: relative; left: 7px; top: 5px; height: 10px; }
#after { height: 10px; }
#fit { position: absolute; right: 0; bottom: 0; white-space: nowrap; }
#fitref { display: inline-block; white-space: nowrap; }
#scroller { overflow: auto; height: 100px; width: 100px; }
#scroller div { height: 60px; }
#rtl { direction: rtl; overflow: auto; width: 100px; height: 20px; }
#rtl div { width: 250px; height: 10px; }
#later { margin-left: 15px; }
#laterabs { position: absolute; left: 5px; top: 6px; width: 5px; height: 5px; }
body { overflow: hidden; height: 50px; }
</style>
<div id="box"><div id="float"></div><span id="text">beside the float</span>
<div id="cleared"></div><div id="rel"></div><div id="after"></div>
<div id="abs"></div><div id="fit">shrink to fit</div></div>
<span id="fitref">shrink to fit</span>
<div id="scroller"><div></div><div></div><div id="target"></div><div></div><div></div></div>
<div id="rtl"><div id="rtlwide"></div></div>
<div id="later"><div><div id="laterabs"></div></div></div>
<script>
requestAnimationFrame(() => setTimeout(check));

function check() {
  const byId = (id) => document.getElementById(id);
  const rect = (id) => byId(id).getBoundingClientRect();
  const box = rect('box');
  const scroller = byId('scroller');
  const target = byId('target');
  const scrolled = [];
  for (const reveal of [() => target.scrollIntoView(), () => target.scrollIntoView(false),
                        () => target.scrollIntoViewIfNeeded(true)]) {
    scroller.scrollTop = 0;
    reveal();
    scrolled.push(scroller.scrollTop);
  }
  // Already in view: scrolling into view if needed leaves the offset.
  scroller.scrollTop = 110;
  target.scrollIntoViewIfNeeded(true);
  scrolled.push(scroller.scrollTop);
  const rtl = byId('rtl');
  const rtlStart = rtl.scrollLeft;
  rtl.scrollLeft = 0;
  const rtlLeftEnd = [rtl.scrollLeft, rect('rtlwide').left - rect('rtl').left];
  // The block becomes the containing block of the absolute box below it.
  byId('later').style.position = 'relative';
  const later = [rect('laterabs').left - rect('later').left, rect('laterabs').top - rect('later').top,
                 byId('laterabs').offsetParent.id];
  // The body's content reaches far past its 50px: were the body a scroll container, it would
  // scroll.
  document.body.scrollTop = 10;
  const answers = {
    beside: rect('text').left - box.left,
    cleared: rect('cleared').top - box.top,
    abs: [rect('abs').left - box.left, rect('abs').top - box.top],
    offsets: [byId('abs').offsetLeft, byId('abs').offsetTop, byId('abs').offsetParent.id],
    rel: [rect('rel').left - box.left, rect('rel').top - rect('cleared').bottom],
    after: rect('after').top - rect('cleared').bottom,
    fit: rect('fit').width === rect('fitref').width,
    fitRight: box.right - rect('fit').right,
    scrolled,
    rtl: [rtlStart, rtl.scrollWidth - rtl.clientWidth, ...rtlLeftEnd],
    later,
    body: [document.body.scrollTop, document.body.scrollHeight > 50],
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
