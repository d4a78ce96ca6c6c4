// A running page prints one line of answers, each by name, so a failing one shows which: the
// computed values that style resolution makes of shadows, filters, transform lists (a calc()
// translation among them), individual transforms, generated content with quotes and counters,
// text indentation with its keywords and will-change, read back through getComputedStyle, also
// inside a box with zoom: 2 (lengths read back as written).
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<style>
body { margin: 0; font: 10px/10px monospace; color: rgb(0, 0, 255); }
#shadowed { text-shadow: 1px 2px 3px red, 0 0 4px; box-shadow: inset 2px 3px 4px 5px green; }
#filtered { filter: blur(2px) grayscale(50%) drop-shadow(1px 1px 2px) hue-rotate(0.5turn) opacity(); }
#moved { width: 100px; height: 40px; transform: translate(calc(10px + 5px), 2px) scale(2, 3); }
#skewed { width: 100px; height: 40px; transform: skewX(45deg) matrix(1, 0, 0, 1, 4, 6); }
#deep { width: 100px; height: 40px; transform: perspective(100px) translateZ(10px); }
#alone { height: 40px; translate: 10px 20% 3px; rotate: 1 0 0 90deg; scale: 2; }
#said { quotes: "<" ">"; counter-reset: item 3 other; counter-increment: item 2; }
#said::before { content: open-quote "a" attr(data-x) counter(item, upper-roman) close-quote; }
#indented { text-indent: 12px each-line hanging; }
#hinted { will-change: transform, contents; }
#zoomed { zoom: 2; width: 50px; text-shadow: 3px 3px; transform: translateX(10px);
          text-indent: 5px; filter: blur(1px); }
</style>
<div id="shadowed">a</div><div id="filtered">b</div><div id="moved"></div><div id="skewed"></div>
<div id="deep"></div><div id="alone"></div><div id="said" data-x="X">c</div>
<div id="indented">d</div><div id="hinted">e</div><div id="zoomed">f</div>
<script>
requestAnimationFrame(() => setTimeout(check));

function check() {
  const style = (id, pseudo) => getComputedStyle(document.getElementById(id), pseudo);
  const answers = {
    textShadow: style('shadowed').textShadow,
    boxShadow: style('shadowed').boxShadow,
    filter: style('filtered').filter,
    moved: style('moved').transform,
    skewed: style('skewed').transform,
    deep: style('deep').transform,
    translate: style('alone').translate,
    rotate: style('alone').rotate,
    scale: style('alone').scale,
    quotes: style('said').quotes,
    counterReset: style('said').counterReset,
    counterIncrement: style('said').counterIncrement,
    content: style('said', '::before').content,
    indent: style('indented').textIndent,
    willChange: style('hinted').willChange,
    zoomedShadow: style('zoomed').textShadow,
    zoomedTransform: style('zoomed').transform,
    zoomedIndent: style('zoomed').textIndent,
    zoomedFilter: style('zoomed').filter,
  };
  console.log(Object.entries(answers).map(([name, answer]) => name + ':' + JSON.stringify(answer)).join(' '));
}
</script>`;

// Transform matrices read what layout made of a box: the view sits in a shown window.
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
