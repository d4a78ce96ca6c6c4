// System-wide hot keys from script: a combination binds once, one another program holds (the
// scenario's heldHotKeys) is refused, unbindAll frees them for binding again. The scenario then
// presses Ctrl+Shift+F5 twice and Ctrl+Shift+F6 once: the first press runs the callback, which
// unbinds F5, so the second runs nothing; F6 prints the count and quits.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { globalHotkeys } = process._linkedBinding('global_hotkeys');
const print = (record) => console.log(JSON.stringify(record));
const kind = (run) => {
  try {
    run();
    return 'accepted';
  } catch (error) {
    return error.constructor.name;
  }
};

app.on('ready', () => {
  let presses = 0;
  const onF5 = () => {
    presses += 1;
    globalHotkeys.unbind('Ctrl+Shift+F5');
  };
  const first = globalHotkeys.bind('Ctrl+Shift+F5', () => {});
  const second = globalHotkeys.bind('Ctrl+Shift+F5', () => {});
  const held = globalHotkeys.bind('Ctrl+Alt+K', () => {});
  const bound = globalHotkeys.isBound('Ctrl+Shift+F5');
  globalHotkeys.unbindAll();
  const afterAll = globalHotkeys.isBound('Ctrl+Shift+F5');
  const again = globalHotkeys.bind('Ctrl+Shift+F5', onF5);
  print({ first, second, held, bound, afterAll, again,
          noCallback: kind(() => globalHotkeys.bind('Ctrl+Shift+F7')),
          functionFirst: kind(() => globalHotkeys.bind(() => {}, () => {})),
          neverBound: kind(() => globalHotkeys.unbind('Ctrl+Shift+F8')) });
  globalHotkeys.bind('Ctrl+Shift+F6', () => {
    print({ presses, boundAfter: globalHotkeys.isBound('Ctrl+Shift+F5') });
    app.quit();
  });
  new DesktopWindow({ title: 'Hot keys' });
});
