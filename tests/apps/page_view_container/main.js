// Page-view containers as a script sees them: before the ready event the constructor throws; the
// first two get ids 1 and 2 and findById finds them (a fraction throws, an unknown id is null);
// the constructor refuses a plain call and two arguments and ignores a function; the members
// check their arguments and receivers; a window shows a container through setAttachedView, and
// one that follows the window's width widens with it (its page's view is captured at its size);
// dispose() emits beforeRelease on the page view at once
// and its page goes in a later task.
'use strict';
const { app } = process._linkedBinding('application');
// The run goes on after it closed every window: the application keeps itself running.
app.on('window-all-closed', () => {});
const { PageViewContainer, findById, allContainers } =
    process._linkedBinding('page_view_container');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const print = (record) => console.log(JSON.stringify(record));
const refusal = (run) => {
  try {
    const result = run();
    return result === undefined ? 'none' : result;
  } catch (error) {
    return `${error.constructor.name}: ${error.message}`;
  }
};

print({ beforeReady: refusal(() => new PageViewContainer()) });

// The size of the container's page view, read from a capture of all of it.
const viewSize = (container) =>
  new Promise((resolve) => container.pageView.captureView((image) => resolve(image.getSize())));

app.on('ready', async () => {
  const first = new PageViewContainer();
  const second = new PageViewContainer({ pageOptions: {} });
  const page = first.pageView;
  print({
    ids: [first.containerId, second.containerId],
    found: [findById(1) === first, findById(2) === second, findById(99)],
    fraction: refusal(() => findById(1.5)),
    text: refusal(() => findById('1')),
    listed: allContainers().map((container) => container.containerId),
    samePage: first.pageView === page && page !== second.pageView,
    pageClass: page.constructor.name,
    plainCall: refusal(() => PageViewContainer()),
    twoArguments: refusal(() => new PageViewContainer({}, {})),
    functionArgument: new PageViewContainer(() => {}).containerId,
    prototype: Object.getOwnPropertyNames(PageViewContainer.prototype),
  });
  print({
    backdrop: [refusal(() => first.setBackdropColor('x')), refusal(() => first.setBackdropColor(1))],
    resize: [
      refusal(() => first.setResizeBehaviour({})),
      refusal(() => first.setResizeBehaviour({ followWidth: true, followHeight: 'yes' })),
      refusal(() => first.setResizeBehaviour(1)),
      refusal(() => first.setResizeBehaviour(() => {})),
      refusal(() => first.setResizeBehaviour()),
    ],
    placement: [
      refusal(() => first.setPlacement({ x: 1, y: 2, width: 30, height: 40 })),
      refusal(() => first.setPlacement(5)),
      refusal(() => first.setPlacement()),
    ],
    plainReceiver: refusal(() => PageViewContainer.prototype.setBackdropColor.call({}, '#fff')),
  });

  const frame = new DesktopWindow({ initialWidth: 400, initialHeight: 300, show: false });
  second.setPlacement({ x: 0, y: 0, width: 200, height: 100 });
  second.setResizeBehaviour({ followWidth: true });
  frame.setAttachedView(second);
  const before = await viewSize(second);
  frame.setFrameSize(600, 300);
  const after = await viewSize(second);
  print({ attached: frame.getAttachedView() === second, before, after });
  frame.setAttachedView(null);
  print({ detached: frame.getAttachedView() });
  frame.requestClose();

  const events = [];
  page.on('beforeRelease', () => events.push('beforeRelease'));
  page.on('destroyed', () => events.push('destroyed'));
  first.dispose();
  print({
    afterDispose: events.slice(),
    disposed: [first.isDisposed(), second.isDisposed()],
    found: findById(1),
    member: refusal(() => first.setBackdropColor('#fff')),
    again: refusal(() => first.dispose()),
    listed: allContainers().map((container) => container.containerId),
  });
  const waitForPage = (rounds) => {
    if (events.includes('destroyed') || rounds === 50) {
      print({ later: events, pageGone: page.isDestroyed() });
      app.quit();
      return;
    }
    setTimeout(() => waitForPage(rounds + 1), 10);
  };
  setTimeout(() => waitForPage(0), 0);
});
