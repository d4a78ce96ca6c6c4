// A page in an 800 x 500 view holds a 300 x 200 iframe (with a border and padding, which stay
// outside the frame's view). The frame's document reports what its window, a media query and a
// block 100vw by 100vh read: the frame's size, while the page's window keeps the view's. The page
// then makes the frame 250 x 120; the frame's window hears a resize and reads its new size.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const inner = `<body style="margin: 0"><div id="d" style="width: 100vw; height: 100vh"></div><script>
function measure(what) {
  const box = document.getElementById('d').getBoundingClientRect();
  parent.report(what, innerWidth, innerHeight, matchMedia('(width: 300px)').matches,
                box.width, box.height);
}
addEventListener('resize', () => measure('resized'));
requestAnimationFrame(() => setTimeout(() => measure('frame')));
</script>`;

const page = `<body style="margin: 0"><iframe id="f"
  style="width: 300px; height: 200px; border: 4px solid; padding: 6px"></iframe><script>
let frameReported = false;
window.report = (what, ...values) => {
  pageChannel.post('measured', what, ...values);
  if (what === 'frame' && !frameReported) {
    frameReported = true;
    pageChannel.post('measured', 'page', innerWidth, innerHeight);
    const f = document.getElementById('f');
    f.style.width = '250px';
    f.style.height = '120px';
  }
};
document.getElementById('f').srcdoc = ${JSON.stringify(inner).replace(/<\//g, '<\\/')};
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
  view.on('measured', (event, ...values) => {
    console.log(values.join(' '));
    if (values[0] === 'resized') app.quit();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
