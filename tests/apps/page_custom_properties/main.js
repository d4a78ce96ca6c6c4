// A running page prints one line of answers, each check by name: a registered <length> reads
// back in px (a calculation with an em term at a 10px font, and a lone em length), the same
// text in a property nobody registered stays as written (in the child too), a value that is no
// length takes the registered initial value, a property registered as not inherited reads its
// initial value in a child while an inherited one passes its computed px down, and two
// properties that refer to each other are both invalid while a third one and a standard
// property take their fallbacks.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<style>
#sized { font-size: 10px; --x: calc(10px + 1em); --plain: calc(10px + 1em); --kept: 2em;
  --w: 2em; --free: 2em; }
#child { font-size: 20px; }
#wrong { --x: red; }
#cycle { --a: var(--b); --b: var(--a); --c: var(--a, fell back); width: var(--a, 30px); }
</style><div id="sized"><div id="child"></div></div><div id="wrong"></div>
<div id="cycle"></div><script>
CSS.registerProperty({ name: '--x', syntax: '<length>', inherits: false, initialValue: '0px' });
CSS.registerProperty({ name: '--w', syntax: '<length>', inherits: false, initialValue: '0px' });
CSS.registerProperty({ name: '--kept', syntax: '<length>', inherits: true, initialValue: '1px' });
requestAnimationFrame(() => setTimeout(() => {
  const read = (id, name) => getComputedStyle(document.getElementById(id)).getPropertyValue(name);
  const answers = {
    calc: read('sized', '--x'),
    em: read('sized', '--kept'),
    w: [read('sized', '--w'), read('child', '--w'),
        read('sized', '--free'), read('child', '--free')],
    plain: read('sized', '--plain'),
    wrong: read('wrong', '--x'),
    child: [read('child', '--x'), read('child', '--kept')],
    cycle: [read('cycle', '--a'), read('cycle', '--b'), read('cycle', '--c')],
    width: getComputedStyle(document.getElementById('cycle')).width,
  };
  console.log(Object.entries(answers).map(([name, answer]) => name + ':' + JSON.stringify(answer)).join(' '));
}));
</script>`;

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
