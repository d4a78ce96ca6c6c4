// A running page without a doctype is in quirks mode and takes that mode's default rules: a table
// starts its text afresh (the font of the text around it does not reach it), a form leaves an em
// of room under itself and an image floated by its align attribute keeps 3px towards the text.
// A frame whose document has a doctype is in the standard mode and takes none of them. The page
// prints one line of answers, each check by name.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const body = `<div style="font: bold 30px serif; text-align: right">
<table id="table"><tr><td>cell</td></tr></table><form id="form"></form>
<img id="image" align="left" width="4" height="4"></div>`;
const page = `${body}<iframe id="frame"></iframe><script>
requestAnimationFrame(() => setTimeout(check));

function read(win) {
  const doc = win.document;
  const style = (id) => win.getComputedStyle(doc.getElementById(id));
  return {
    mode: doc.compatMode,
    table: [style('table').fontSize, style('table').fontWeight, style('table').textAlign],
    form: style('form').marginBottom,
    image: style('image').marginRight,
  };
}

function check() {
  const frame = document.getElementById('frame').contentWindow;
  frame.document.open();
  frame.document.write('<!doctype html>' + ${JSON.stringify(body)});
  frame.document.close();
  const answers = { quirks: read(window), standard: read(frame) };
  console.log(Object.entries(answers).map(([name, answer]) => name + ':' + JSON.stringify(answer)).join(' '));
}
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
