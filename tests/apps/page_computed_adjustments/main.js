// A running page prints one line of answers, each check by name: a transform with a percentage
// translation resolves against the box (100px wide: 50% is 50px, shown by where its bounds
// land), a calculated one adds its pixels, a quarter turn stands the box on its end, the
// transform origin given with edge keywords
// and a depth (read back in pixels of the box), the transform read back as the matrix it makes,
// used sizes, automatic margins and automatic insets read back as what layout made of them, a floated span and an absolutely positioned span are blocks while a plain span
// stays inline, the border width keywords and a width below a pixel, and the quotes and clip
// properties.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<style>
body { margin: 0; }
div { width: 100px; height: 40px; }
#moved { transform: translate(50%, 10px); }
#mixed { transform: translateX(calc(50% + 10px)); }
#turned { transform: rotate(90deg); }
#origin { transform-origin: right bottom 5px; }
#floated { float: left; }
#placed { position: absolute; }
#thin { border: thin solid; }
#medium { border: medium solid; }
#thick { border: thick solid; }
#fine { border: 0.5px solid; }
#quoted { quotes: "<" ">" "(" ")"; }
#clipped { position: absolute; clip: rect(1px, auto, 3px, 4px); }
#frame { position: relative; width: 200px; }
#half { width: 50%; height: 10px; margin: 0 auto; }
#corner { position: absolute; right: 10px; bottom: 5px; width: 20px; height: 10px; }
</style><div id="moved"></div><div id="mixed"></div><div id="turned"></div><div id="origin"></div>
<span id="floated">f</span><span id="placed">p</span><span id="plain">s</span>
<div id="thin"></div><div id="medium"></div><div id="thick"></div><div id="fine"></div>
<div id="quoted"></div><div id="clipped"></div>
<div id="frame"><div id="half"></div><span id="corner"></span></div><script>
requestAnimationFrame(() => setTimeout(check));

function check() {
  const style = (id) => getComputedStyle(document.getElementById(id));
  // Where a transformed box shows: left, top, width and height of its bounds.
  const box = (id) => {
    const bounds = document.getElementById(id).getBoundingClientRect();
    return [bounds.left, bounds.top, bounds.width, bounds.height].map(Math.round);
  };
  const answers = {
    moved: box('moved'),
    mixed: box('mixed'),
    turned: box('turned'),
    origin: style('origin').transformOrigin,
    matrix: style('moved').transform,
    half: [style('half').width, style('half').marginLeft, style('half').marginRight],
    corner: [style('corner').left, style('corner').top],
    floated: style('floated').display,
    placed: style('placed').display,
    plain: style('plain').display,
    thin: style('thin').borderTopWidth,
    medium: style('medium').borderTopWidth,
    thick: style('thick').borderTopWidth,
    fine: style('fine').borderTopWidth,
    quotes: style('quoted').quotes,
    clip: style('clipped').clip,
  };
  console.log(Object.entries(answers).map(([name, answer]) => name + ':' + JSON.stringify(answer)).join(' '));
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
