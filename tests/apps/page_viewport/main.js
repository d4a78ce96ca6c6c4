// A page in an 800 x 500 view of a larger window: a block 100vw wide and 50vh high lays out as
// 800 x 250, and getComputedStyle gives its computed values in the running page. The view is then
// made 600 x 400: the page's visual viewport hears a resize and reads its new size.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<body style="margin: 0"><div id="block" style="width: 100vw; height: 50vh; color: red">
</div><script>
requestAnimationFrame(() => setTimeout(() => {
  const block = document.getElementById('block');
  const box = block.getBoundingClientRect();
  const style = getComputedStyle(block);
  pageChannel.post('measured', box.width, box.height, style.width, style.color, style.display);
}));
visualViewport.addEventListener('resize', (event) => pageChannel.post('viewport resize',
  event.target === visualViewport, visualViewport.width, visualViewport.height, innerWidth));
</script>`;

const kept = [];
app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 1000, initialHeight: 700 });
  const container = new PageViewContainer();
  container.setPlacement({ x: 0, y: 0, width: 800, height: 500 });
  window.setAttachedView(container);
  window.reveal();
  const view = container.pageView;
  kept.push(window, container, view);
  view.on('page-log-report', (event, level, text) => console.log(text));
  let resized = false;
  view.on('viewport resize', (event, ...values) => {
    if (!resized) return;
    console.log(values.join(' '));
    app.quit();
  });
  view.once('measured', (event, ...values) => {
    console.log(values.join(' '));
    resized = true;
    container.setPlacement({ x: 0, y: 0, width: 600, height: 400 });
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
