// A running page prints one line of answers, each check by name, so a failing one shows which:
// paragraphs counted by counter-increment are numbered by their ::before content in upper-roman
// (the third one lays out as wide as the literal text "III. ", the first narrower),
// getComputedStyle reads that content back as its list of items, a width taken from a custom property that refers forward to
// a later one lays out and reads back as 40px, and a width through a reference cycle takes its
// fallback while the properties in the cycle read back as empty; a ::before that no rule styles
// reads the element's inherited colour and no content.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<style>
body { margin: 0; counter-reset: n; }
p { display: inline-block; margin: 0; counter-increment: n; }
p::before { content: counter(n, upper-roman) ". "; }
#literal { display: inline-block; color: rgb(1, 2, 3); }
#forward { --a: var(--b); --b: 40px; width: var(--a); height: 5px; }
#cycle { --x: var(--y); --y: var(--x); --z: var(--x, 7px); width: var(--x, 25px); height: 5px; }
</style><p id="first"></p><p></p><p id="third"></p><span id="literal">III. </span>
<div id="forward"></div><div id="cycle"></div><script>
requestAnimationFrame(() => setTimeout(check));

function check() {
  const byId = (id) => document.getElementById(id);
  // Pages have no offset sizes; the laid-out box gives the width.
  const width = (id) => byId(id).getBoundingClientRect().width;
  const third = byId('third');
  const forward = getComputedStyle(byId('forward'));
  const cycle = getComputedStyle(byId('cycle'));
  const answers = {
    content: JSON.stringify(getComputedStyle(third, '::before').content),
    elementContent: JSON.stringify(getComputedStyle(third).content),
    increment: JSON.stringify(getComputedStyle(third).counterIncrement),
    numbered: width('third') > 0 && width('third') === width('literal'),
    counted: width('first') > 0 && width('first') < width('third'),
    forwardWidth: width('forward'),
    forwardStyle: JSON.stringify(forward.width),
    forwardA: JSON.stringify(forward.getPropertyValue('--a').trim()),
    cycleWidth: width('cycle'),
    cycleStyle: JSON.stringify(cycle.width),
    cycleX: JSON.stringify(cycle.getPropertyValue('--x')),
    cycleY: JSON.stringify(cycle.getPropertyValue('--y')),
    cycleZ: JSON.stringify(cycle.getPropertyValue('--z').trim()),
    bareColor: JSON.stringify(getComputedStyle(byId('literal'), '::before').color),
    bareContent: JSON.stringify(getComputedStyle(byId('literal'), '::before').content),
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
