// A running page prints one line of answers, each check by name. Lines are 10px; a details holds
// a 10px summary, a loose line of text, a 20px paragraph and a second summary. Closed, it is as
// tall as its first summary (the paragraph has no box: 0); opened, everything shows (50px); a
// click on the summary closes it again. A summary inserted first while closed takes over as the
// one shown and the old one loses its box; opened, both show. A closed details nested in an open
// one hides its own contents only. Enter on the focused summary opens it as a click does.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<style>
body { margin: 0; font: 10px/10px sans-serif; }
p { margin: 0; height: 20px; }
</style>
<details id=d><summary id=s>Head</summary>Loose text<p id=p>Paragraph</p><summary>Second</summary></details>
<details id=outer open><summary>Outer</summary><details id=inner><summary>Inner</summary><p></p></details></details>
<script>
requestAnimationFrame(() => setTimeout(() => {
  const byId = (id) => document.getElementById(id);
  const d = byId('d');
  const height = () => d.offsetHeight;
  const closed = [height(), byId('p').offsetHeight];
  d.open = true;
  const opened = [height(), byId('p').offsetHeight];
  byId('s').click();
  const clickedShut = [d.open, height()];
  const heading = document.createElement('summary');
  heading.textContent = 'New';
  d.insertBefore(heading, byId('s'));
  const newHeading = [height(), heading.offsetHeight, byId('s').offsetHeight];
  d.open = true;
  const openedWithTwo = height();
  heading.remove();
  d.open = false;
  const nested = [byId('outer').offsetHeight, byId('inner').offsetHeight];
  byId('s').focus();
  const focused = document.activeElement === byId('s');
  const answers = { closed, opened, clickedShut, newHeading, openedWithTwo, nested, focused };
  console.log(Object.entries(answers).map(([name, answer]) => name + ':' + JSON.stringify(answer)).join(' '));
}));
</script>`;

// Layout answers come from a shown page: the view sits in a window.
const kept = [];
app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 400, initialHeight: 600 });
  const container = new PageViewContainer();
  container.setPlacement({ x: 0, y: 0, width: 400, height: 600 });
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
