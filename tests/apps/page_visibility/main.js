// A page holding a child frame is shown in a window, which is then minimised, restored, hidden
// and shown again. Both documents hear a visibilitychange at each change, the page's own first,
// and read the page's state (visibilityState and hidden) in it.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const inner = `<script>
document.addEventListener('visibilitychange', () =>
  parent.report('child', document.visibilityState, document.hidden));
parent.report('ready', document.visibilityState, document.hidden);
</script>`;

const page = `<body><iframe></iframe><script>
window.report = (...values) => pageChannel.post('seen', ...values);
document.addEventListener('visibilitychange', () =>
  report('page', document.visibilityState, document.hidden));
document.querySelector('iframe').srcdoc = ${JSON.stringify(inner).replace(/<\//g, '<\\/')};
</script>`;

const kept = [];
app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 640, initialHeight: 480 });
  const container = new PageViewContainer();
  container.setPlacement({ x: 0, y: 0, width: 640, height: 480 });
  window.setAttachedView(container);
  window.reveal();
  const view = container.pageView;
  kept.push(window, container, view);
  // Each step waits for both documents to have heard of the one before.
  const steps = [
    ['minimise', () => window.minimizeFrame()],
    ['restore', () => window.restoreFrame()],
    ['hide', () => window.conceal()],
    ['show', () => window.reveal()],
  ];
  let heard = 0;
  const next = () => {
    const step = steps.shift();
    if (step === undefined) return app.quit();
    console.log(step[0]);
    heard = 0;
    step[1]();
  };
  view.on('page-log-report', (event, level, text) => console.log(text));
  view.on('seen', (event, who, state, hidden) => {
    console.log(who, state, hidden);
    if (who === 'ready') return next();
    if (++heard === 2) next();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
