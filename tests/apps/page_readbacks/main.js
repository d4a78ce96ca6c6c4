// A running page reads back what the engine records and prints one line of answers, each check
// by name, so a failing one shows which: its script reads computed styles while the parser runs
// it, two observers of one attribute change receive records that differ only in the old value and
// hand out the same node lists, and computed styles give the initial edge images, paints and
// stroke widths.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<body><div id="target" title="a"></div><script>
const target = document.getElementById('target');
// The page's own script reads styles while the parser runs it, before anything is drawn.
const whileParsing = getComputedStyle(target).getPropertyValue('display');
const heard = {};
new MutationObserver((records) => { heard.plain = records[0]; })
    .observe(target, { attributes: true });
new MutationObserver((records) => { heard.old = records[0]; })
    .observe(target, { attributes: true, attributeOldValue: true });
target.setAttribute('title', 'b');
// Styles are read once the page has been drawn.
requestAnimationFrame(() => setTimeout(check));

function check() {
  const style = getComputedStyle(target);
  const value = (name) => JSON.stringify(style.getPropertyValue(name));
  const answers = {
    whileParsing: JSON.stringify(whileParsing),
    oldValues: heard.plain.oldValue === null && heard.old.oldValue === 'a',
    sameChange: heard.plain.type === 'attributes' && heard.plain.attributeName === 'title' &&
        heard.plain.attributeNamespace === null && heard.plain.target === target,
    sharedLists: heard.plain.addedNodes === heard.old.addedNodes &&
        heard.plain.removedNodes === heard.old.removedNodes &&
        heard.plain.addedNodes === heard.plain.addedNodes && heard.plain.addedNodes.length === 0,
    borderImage: value('border-image'),
    outset: value('border-image-outset'),
    width: value('border-image-width'),
    slice: value('border-image-slice'),
    fill: value('fill'),
    stroke: value('stroke'),
    strokeWidth: value('stroke-width'),
  };
  console.log(Object.entries(answers).map(([name, answer]) => name + ':' + answer).join(' '));
}
</script>`;

// Computed values come from a shown page: the view sits in a window.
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
