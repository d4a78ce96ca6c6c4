// A running page prints one line of answers, each check by name, so a failing one shows which:
// three `flex: 1` children of a 300px flex container are 100px wide each; the computed
// grid-template-columns of a 300px grid of `repeat(3, 1fr)` are its used sizes; a wrapping row
// with space-between puts its third item on a second line; a 100px column grows its middle item
// into the room the others leave; grid items named by areas sit where the areas are; an
// absolutely positioned grid child fills the area its lines name; and an absolutely positioned
// flex child with auto insets sits where justify-content and align-items put a sole item; a 10%
// column gap of a 200px grid is 20px; and a span of named lines inside an auto-filled repetition
// reaches the line of that name it counts to; in a grid row aligned by last baselines, the
// shallower item moves down to line its last baseline up with its neighbour's; computed values
// of line heights (a number and a percentage, truncated to a whole percentage, of a 16px font),
// alignments with overflow and legacy keywords, a dense column flow and inherited areas.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<style>
body { margin: 0; font: 16px sans-serif; }
#flex { display: flex; width: 300px; }
#flex div { flex: 1; height: 10px; }
#grid { display: grid; width: 300px; grid-template-columns: repeat(3, 1fr); }
#wrap { display: flex; flex-wrap: wrap; justify-content: space-between; width: 100px; }
#wrap div { width: 40px; height: 10px; }
#column { display: flex; flex-direction: column; height: 100px; }
#column div { height: 20px; }
#column #grow { flex-grow: 1; }
#areas { display: grid; grid-template-columns: 50px 150px; grid-template-rows: 10px 30px;
         grid-template-areas: "header header" "sidebar main"; }
#positioned { position: relative; display: grid; width: 200px; height: 60px;
              grid-template-columns: 50px 100px; grid-template-rows: 20px 40px; }
#in-area { position: absolute; grid-column: 2 / 3; grid-row: 2 / 3; left: 0; right: 0; top: 0;
           bottom: 0; }
#sole { display: flex; justify-content: center; align-items: flex-end; width: 100px;
        height: 40px; }
#static { position: absolute; width: 20px; height: 10px; }
#repeated { display: grid; width: 350px; grid-template-columns: repeat(auto-fill, [col] 100px); }
#named-span { grid-column: 1 / span col 2; height: 10px; }
#last-baselines { display: grid; grid-template-columns: 50px 50px; align-items: last baseline; }
#percent-gap { display: grid; width: 200px; grid-template-columns: 50px 50px;
               grid-column-gap: 10%; }
#values { font-size: 16px; }
#lh-number { line-height: 1.5; }
#lh-percent { line-height: 150.9%; }
#aligned { justify-content: safe end; align-self: last baseline; justify-items: legacy right; }
#flow { display: grid; grid-auto-flow: dense column; grid-template-areas: "x y"; }
#flow div { grid-template-areas: inherit; }
</style>
<div id="values"><div id="lh-number"></div><div id="lh-percent"></div><div id="aligned"></div>
<div id="flow"><div id="inherits"></div></div></div>
<div id="flex"><div></div><div></div><div></div></div>
<div id="grid"><div>a</div><div>b</div><div>c</div></div>
<div id="wrap"><div></div><div></div><div id="third"></div></div>
<div id="column"><div></div><div id="grow"></div><div></div></div>
<div id="areas"><div id="main" style="grid-area: main"></div><div id="head" style="grid-area: header"></div></div>
<div id="positioned"><div id="in-area"></div></div>
<div id="sole"><div id="static"></div></div>
<div id="repeated"><div id="named-span"></div></div>
<div id="last-baselines"><div>a<br>a</div><div id="one-line">b</div></div>
<div id="percent-gap"><div></div><div id="after-gap"></div></div>
<script>
requestAnimationFrame(() => setTimeout(check));

function check() {
  const byId = (id) => document.getElementById(id);
  const rect = (id) => byId(id).getBoundingClientRect();
  const relative = (id, container) => {
    const r = rect(id);
    const c = rect(container);
    return [r.left - c.left, r.top - c.top, r.width, r.height];
  };
  const answers = {
    flexWidths: [...byId('flex').children].map((child) => child.offsetWidth),
    gridColumns: getComputedStyle(byId('grid')).gridTemplateColumns,
    third: relative('third', 'wrap'),
    grow: relative('grow', 'column'),
    main: relative('main', 'areas'),
    header: relative('head', 'areas'),
    inArea: relative('in-area', 'positioned'),
    staticPosition: relative('static', 'sole'),
    afterGap: relative('after-gap', 'percent-gap')[0],
    namedSpan: relative('named-span', 'repeated'),
    lastBaseline: relative('one-line', 'last-baselines')[1] * 2 === byId('last-baselines').offsetHeight,
    lineHeights: ['lh-number', 'lh-percent'].map((id) => getComputedStyle(byId(id)).lineHeight),
    alignments: ['justifyContent', 'alignSelf', 'justifyItems'].map((name) => getComputedStyle(byId('aligned'))[name]),
    flow: getComputedStyle(byId('flow')).gridAutoFlow,
    inheritedAreas: getComputedStyle(byId('inherits')).gridTemplateAreas,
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
