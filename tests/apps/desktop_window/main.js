// The DesktopWindow class as an application sees it on the headless desktop. Each step prints one
// JSON line; the application quits when the last one is done.
'use strict';
const { app } = process._linkedBinding('application');
// The run goes on after it closed every window: the application keeps itself running.
app.on('window-all-closed', () => {});
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { Menu } = process._linkedBinding('menu');
const { createFromBuffer } = process._linkedBinding('image');
const print = (record) => console.log(JSON.stringify(record));
const outcome = (run) => {
  try {
    const result = run();
    return result === undefined ? 'none' : result;
  } catch (error) {
    return error instanceof TypeError ? 'A' : error.constructor === Error ? 'B' : String(error);
  }
};
const closed = (window) => new Promise((resolve) => window.once('closed', resolve));
// Every window the run makes is held here for the whole run. A window whose wrapper is collected
// while it is open closes at once and never emits its events, so the run, waiting on them, would
// wait for ever.
const held = [];
const hold = (window) => {
  held.push(window);
  return window;
};
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

print({ beforeReady: outcome(() => new DesktopWindow()) });

app.on('ready', async () => {
  // Ids, the default frame, finding and listing.
  const first = hold(new DesktopWindow());
  const second = hold(new DesktopWindow());
  print({
    ids: [first.windowId, second.windowId],
    bounds: first.getFrameBounds(),
    listed: DesktopWindow.listAll().map((w) => w.windowId),
    found: DesktopWindow.findById(2) === second,
    missing: DesktopWindow.findById(99),
    fractionalId: outcome(() => DesktopWindow.findById(1.5)),
    twoArguments: outcome(() => new DesktopWindow({}, {})),
  });
  const gone = closed(first);
  first.requestClose();
  await gone;
  const third = hold(new DesktopWindow());
  print({
    afterClose: third.windowId,
    listedAfterClose: DesktopWindow.listAll().map((w) => w.windowId),
    firstFound: DesktopWindow.findById(1),
    // A single argument that is no options object counts as none.
    plainArgument: outcome(() => new DesktopWindow(7).windowId),
  });

  // Sizes and positions, strict arguments and the receiver.
  second.setFrameSize(-10, 20);
  const size = second.getFrameSize();
  second.setFramePosition(-10, 20);
  const position = second.getFramePosition();
  // The farthest position a script can ask for: the window keeps its size.
  second.setFramePosition(-2147483648, 2147483647);
  print({
    size,
    position,
    farPosition: second.getFramePosition(),
    farSizeKept: JSON.stringify(second.getFrameSize()) === JSON.stringify(size),
    caption: outcome(() => second.setCaption(1)),
    booleanOne: outcome(() => second.setResizable(1)),
    booleanText: outcome(() => second.setResizable('true')),
    plainReceiver: outcome(() => DesktopWindow.prototype.reveal.call({})),
  });
  const secondGone = closed(second);
  second.requestClose();
  await secondGone;
  print({ afterRequestClose: outcome(() => second.getCaption()) });

  // Menus, showing, maximizing, minimizing and full screen.
  const shown = hold(new DesktopWindow({ title: 'Commands' }));
  const menu = new Menu();
  menu.insertItem(0, 1, 'One');
  const work = shown.getFrameBounds();
  const events = [];
  for (const name of ['enteredFullScreen', 'leftFullScreen', 'minimize', 'maximize']) {
    shown.on(name, () => events.push(name));
  }
  const command = new Promise((resolve) => shown.once('applicationCommand', (e, name) => resolve(name)));
  print({
    menuNumber: outcome(() => shown.attachMenu(5)),
    menu: outcome(() => shown.attachMenu(menu)),
    menuBar: shown.isMenuBarShown(),
    concealed: (shown.conceal(), shown.isRevealed()),
    revealed: (shown.reveal(), shown.isRevealed()),
    maximized: (shown.maximizeFrame(), shown.isFrameMaximized()),
    filled: shown.getFrameBounds(),
    minimized: (shown.restoreFrame(), shown.minimizeFrame(), shown.isFrameMinimized()),
    fullScreen: (shown.restoreFrame(), shown.setFullScreenMode(true), shown.isFullScreenMode()),
    centred: work.x === 560 && work.y === 220,
  });
  shown.setFullScreenMode(false);
  print({ events, applicationCommand: await command });

  // A modal child blocks its parent until it closes.
  const child = hold(new DesktopWindow({ parent: shown, block: true, show: false }));
  child.revealWithoutFocus();
  const childHidden = !child.isRevealed();
  child.reveal();
  print({
    modal: child.isModal(),
    childHidden,
    parentAccepts: shown.acceptsInput(),
    parent: child.parentWindow() === shown,
    children: shown.childWindows().map((w) => w.windowId),
  });
  const childGone = closed(child);
  child.requestClose();
  await childGone;
  await nextTask();
  print({ parentAcceptsAfter: shown.acceptsInput(), childrenAfter: shown.childWindows().length });

  // Message hooks: the size message of a minimize.
  const hooked = [];
  const f = (first, second) => hooked.push(['f', first.byteLength, second.byteLength,
                                             new DataView(first).getBigUint64(0, true).toString()]);
  print({ hook: shown.addMessageHook(5, f) });
  shown.minimizeFrame();
  shown.restoreFrame();
  shown.addMessageHook(5, () => {});
  print({
    hooked: hooked[0],
    stillOne: shown.hasMessageHook(5),
    removed: (shown.removeMessageHook(5), shown.hasMessageHook(5)),
  });

  // The taskbar, the icons and the backdrop colour.
  const red = createFromBuffer(Buffer.alloc(32 * 32 * 4, 0xff), { width: 32, height: 32 });
  const button = (n) => ({ icon: red, caption: `Button ${n}`, press: () => {} });
  const seven = Array.from({ length: 7 }, (_, n) => button(n));
  const eight = Array.from({ length: 8 }, (_, n) => button(n));
  const painted = hold(new DesktopWindow({ title: 'Painted', width: 200, height: 100 }));
  print({
    seven: painted.setTaskbarButtons(seven),
    eight: painted.setTaskbarButtons(eight),
    progress: outcome(() => painted.setTaskbarProgress(0.5)),
    progressMode: outcome(() => painted.setTaskbarProgress(0.5, { mode: 5 })),
    icon: outcome(() => painted.setFrameIcon(red)),
    backdrop: outcome(() => painted.setBackdropColor('#00ff00')),
  });
  await nextTask();
  app.quit();
});
