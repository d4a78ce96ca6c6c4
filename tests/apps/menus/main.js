// Menu objects as scripts use them: items, delegates, icons, submenus and the errors of wrong
// arguments. Each check prints "ok NAME" or "FAIL NAME: why"; the run ends with a summary line
// and exit code 1 when anything failed.
// expect-stdout: all menu checks passed
// expect-no-stdout: FAIL
'use strict';
const path = require('path');
const { Menu } = process._linkedBinding('menu');
const images = process._linkedBinding('image');

let failures = 0;
function check(name, body) {
  try {
    const why = body();
    if (why === true || why === undefined) {
      console.log(`ok ${name}`);
    } else {
      failures++;
      console.log(`FAIL ${name}: ${why}`);
    }
  } catch (error) {
    failures++;
    console.log(`FAIL ${name}: threw ${error && error.stack}`);
  }
}
function expect(actual, expected, what) {
  const a = JSON.stringify(actual), e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: ${a} instead of ${e}`);
}
function throwsKind(body, kind, what) {
  try {
    body();
  } catch (error) {
    if (error.constructor.name !== kind) {
      throw new Error(`${what}: ${error.constructor.name} ${error.message}`);
    }
    return error;
  }
  throw new Error(`${what}: did not throw`);
}
function items(menu) {
  const list = [];
  for (let i = 0; i < menu.getItemCount(); i++) {
    list.push([menu.getCommandIdAt(i), menu.getLabelAt(i), menu.getSublabelAt(i)]);
  }
  return list;
}
// A menu whose delegate is set while its wrapper is attached, before the delegate is read.
function withDelegate(delegate) {
  class DelegatedMenu extends Menu {
    _init() { this.delegate = delegate; }
  }
  return new DelegatedMenu();
}

check('the class needs new', () => {
  const error = throwsKind(() => Menu(), 'Error', 'plain call');
  expect(error.message, 'Use new to make an object', 'message');
  const menu = new Menu(1, 'ignored', {});
  expect(menu.getItemCount(), 0, 'a new menu is empty');
  expect(menu instanceof Menu, true, 'instance');
});

check('items keep their kinds, ids, labels and places', () => {
  const menu = new Menu();
  menu.insertItem(0, 10, 'Open');
  menu.insertCheckItem(1, 11, 'Wrap');
  menu.insertRadioItem(2, 12, 'Small', 1);
  menu.insertSeparator(3);
  menu.insertItem(0, 9, 'New');           // in front: the others move up
  menu.setSublabel(1, 'Ctrl+O');
  expect(items(menu),
         [[9, 'New', ''], [10, 'Open', 'Ctrl+O'], [11, 'Wrap', ''], [12, 'Small', ''],
          [-1, '', '']], 'items');
  expect([menu.getIndexOfCommandId(12), menu.getIndexOfCommandId(99)], [3, -1], 'indexes');
  // Queries past the items give the empty answers.
  expect([menu.getCommandIdAt(5), menu.getLabelAt(-1), menu.isEnabledAt(7)], [-1, '', false],
         'outside');
  menu.clear();
  expect(menu.getItemCount(), 0, 'cleared');
});

check('the delegate answers for the commands', () => {
  const calls = [];
  const menu = withDelegate({
    isCommandIdChecked: 1,                       // no function: never checked
    isCommandIdEnabled: (id) => { calls.push(id); return id !== 2; },
    isCommandIdVisible: (id) => id === 1 ? true : 'yes',   // only true counts
  });
  menu.insertCheckItem(0, 1, 'One');
  menu.insertCheckItem(1, 2, 'Two');
  expect([menu.isItemCheckedAt(0), menu.isItemCheckedAt(1)], [false, false], 'checked');
  expect([menu.isEnabledAt(0), menu.isEnabledAt(1)], [true, false], 'enabled');
  expect([menu.isVisibleAt(0), menu.isVisibleAt(1)], [true, false], 'visible');
  expect(calls, [1, 2], 'enabled calls');
});

check('a delegate that is a function, or none, answers false', () => {
  const fn = () => true;
  fn.isCommandIdEnabled = () => true;
  for (const delegate of [fn, 5, null, undefined]) {
    const menu = withDelegate(delegate);
    menu.insertItem(0, 1, 'One');
    expect([menu.isEnabledAt(0), menu.isVisibleAt(0)], [false, false], String(delegate));
  }
  const inherited = Object.create({ isCommandIdEnabled: () => true });
  const menu = withDelegate(inherited);
  menu.insertItem(0, 1, 'One');
  expect(menu.isEnabledAt(0), true, 'an inherited function counts');
});

// The warnings the runtime raises for the checks, in place of its own printing to standard error;
// they arrive in a later tick, so they are checked at the end.
const warnings = [];
const warningPrinters = process.listeners('warning');
process.removeAllListeners('warning');
process.on('warning', (warning) => warnings.push(warning.message));

check('the delegate is read once, right after _init', () => {
  const delegate = { isCommandIdEnabled: () => false };
  const menu = withDelegate(delegate);
  delegate.isCommandIdEnabled = () => true;
  // Set later: not used, with a warning saying so.
  menu.delegate = { isCommandIdEnabled: () => true };
  menu.insertItem(0, 1, 'One');
  expect(menu.isEnabledAt(0), false, 'the first function stays');
  // A constructor that sets it after super() is too late as well.
  class LateMenu extends Menu {
    constructor() {
      super();
      this.delegate = { isCommandIdEnabled: () => true };
    }
  }
  const late = new LateMenu();
  late.insertItem(0, 1, 'One');
  expect(late.isEnabledAt(0), false, 'set in the constructor');
  expect(typeof late.delegate.isCommandIdEnabled, 'function', 'the value is kept for reading');
  expect(Object.keys(late), [], 'no own property');
});

check('arguments of the wrong kind are refused and change nothing', () => {
  const menu = new Menu();
  menu.insertItem(0, 1, 'One');
  const cases = [
    ['label 42', () => menu.insertItem(1, 2, 42)],
    ['index 1.5', () => menu.insertItem(1.5, 2, 'Two')],
    ['index as text', () => menu.insertCheckItem('1', 2, 'Two')],
    ['missing group', () => menu.insertRadioItem(1, 2, 'Two')],
    ['sublabel 7', () => menu.setSublabel(0, 7)],
    ['role null', () => menu.setRole(0, null)],
    ['no arguments', () => menu.insertSeparator()],
    ['window is a menu', () => menu.popupAt(new Menu(), 0, 0, 0, false)],
    ['window is nothing', () => menu.popupAt(undefined, 0, 0, 0, false)],
    ['window id as text', () => menu.closePopupAt('1')],
  ];
  for (const [what, body] of cases) throwsKind(body, 'TypeError', what);
  expect(items(menu), [[1, 'One', '']], 'unchanged');
});

check('an index outside the items is refused', () => {
  const menu = new Menu();
  menu.insertItem(0, 1, 'One');
  const cases = [
    ['insert past the end', () => menu.insertItem(2, 2, 'Two')],
    ['insert before the start', () => menu.insertSeparator(-1)],
    ['sublabel past the end', () => menu.setSublabel(1, 'x')],
    ['role past the end', () => menu.setRole(1, 'copy')],
    ['icon past the end', () => menu.setIcon(1, null)],
    ['submenu past the end', () => menu.insertSubMenu(5, 2, 'More', new Menu())],
  ];
  for (const [what, body] of cases) {
    const error = throwsKind(body, 'TypeError', what);
    if (!/names no place/.test(error.message)) throw new Error(`${what}: ${error.message}`);
  }
  menu.insertItem(1, 2, 'Two');        // the end itself is a place
  menu.setRole(0, 'copy');
  menu.setRole(0, 'paste');
  expect(items(menu), [[1, 'One', ''], [2, 'Two', '']], 'items');
});

check('icons: null clears, an image or its path sets, undefined is refused', () => {
  const menu = new Menu();
  menu.insertItem(0, 1, 'One');
  menu.setIcon(0, null);
  const picture = path.join(__dirname, '..', 'scenario_clipboard', 'pixels.png');
  menu.setIcon(0, picture);
  menu.setIcon(0, images.createFromPath(picture));
  throwsKind(() => menu.setIcon(0, undefined), 'TypeError', 'undefined');
  throwsKind(() => menu.setIcon(0, 3), 'TypeError', 'a number');
  throwsKind(() => menu.setIcon(0, path.join(__dirname, 'missing.png')), 'TypeError',
             'a path to nothing');
});

check('submenus: only menus, and never a cycle', () => {
  const menu = new Menu();
  const sub = new Menu();
  sub.insertItem(0, 21, 'Inner');
  menu.insertSubMenu(0, 20, 'More', sub);
  expect(items(menu), [[20, 'More', '']], 'inserted');
  const image = images.createFromPath(path.join(__dirname, '..', 'scenario_clipboard',
                                                'pixels.png'));
  for (const [what, value] of [['an image', image], ['an object', {}], ['a number', 1]]) {
    throwsKind(() => menu.insertSubMenu(1, 22, 'Not', value), 'TypeError', what);
  }
  throwsKind(() => sub.insertSubMenu(1, 23, 'Back', menu), 'TypeError', 'the parent');
  throwsKind(() => menu.insertSubMenu(1, 24, 'Self', menu), 'TypeError', 'itself');
  expect([items(menu), items(sub)], [[[20, 'More', '']], [[21, 'Inner', '']]], 'unchanged');
});

check('members need a live menu', () => {
  throwsKind(() => Menu.prototype.insertItem.call({}, 0, 1, 'x'), 'Error', 'a plain object');
  const menu = new Menu();
  menu.insertItem(0, 1, 'One');
  menu.destroy();
  expect(menu.isDestroyed(), true, 'destroyed');
  throwsKind(() => menu.getItemCount(), 'Error', 'after destroy');
  menu.destroy();   // a second time does nothing
});

check('a destroyed submenu leaves its item behind', () => {
  const menu = new Menu();
  const sub = new Menu();
  menu.insertSubMenu(0, 30, 'More', sub);
  sub.destroy();
  expect(items(menu), [[30, 'More', '']], 'the item stays');
  menu.clear();
});

process.nextTick(() => {
  check('a late delegate is warned of, once per late set', () => {
    expect(warnings.length, 2, 'warnings');
    for (const text of warnings) {
      if (!/delegate is read once, right after its _init\(\) ran/.test(text)) {
        throw new Error(`warning: ${text}`);
      }
    }
  });
  process.removeAllListeners('warning');
  for (const printer of warningPrinters) process.on('warning', printer);
  if (failures > 0) {
    console.log(`${failures} menu checks failed`);
    process.exitCode = 1;
  } else {
    console.log('all menu checks passed');
  }
});

// Run as an application, the main loop goes on until the application ends: it ends once ready,
// with the exit code the checks set.
if (process.type === 'primary') {
  const { app } = process._linkedBinding('application');
  app.on('ready', () => app.exit(process.exitCode || 0));
}
