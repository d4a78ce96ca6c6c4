// A window with a title, a menu bar (File, Edit) and a context menu with accelerators. The
// scenario beside it answers the context menu and types Ctrl+Q into the window, which reaches the
// File menu's Quit item through the window's accelerators: the item's command prints and quits.
// With KILN_DESKTOP_DUMP_DIR set the dump shows the caption, the menu bar's labels and the popup.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { Menu } = process._linkedBinding('menu');

const accelerators = { 1: 'Ctrl+N', 2: 'Ctrl+Q', 10: 'Ctrl+C', 11: 'Ctrl+V' };
class SampleMenu extends Menu {
  _init() {
    this.delegate = {
      isCommandIdEnabled: (id) => id !== 12,
      isCommandIdVisible: () => true,
      isCommandIdChecked: (id) => id === 13,
      getAcceleratorForCommandId: (id) => accelerators[id],
      executeCommand: (modifiers, id) => {
        console.log(JSON.stringify({ command: id, ctrl: modifiers.ctrlKey }));
        if (id === 2) app.quit();
      },
    };
  }
}

function menuOf(entries) {
  const menu = new SampleMenu();
  entries.forEach(([id, label, kind], index) => {
    if (kind === 'separator') menu.insertSeparator(index);
    else if (kind === 'check') menu.insertCheckItem(index, id, label);
    else menu.insertItem(index, id, label);
  });
  return menu;
}

// A window, icon or menu whose script object is collected closes or stops reporting: the
// application keeps what it waits on for as long as it runs.
const kept = [];

app.on('ready', () => {
  const file = menuOf([[1, '&New'], [0, '', 'separator'], [2, '&Quit']]);
  const edit = menuOf([[10, '&Copy'], [11, '&Paste']]);
  const bar = new SampleMenu();
  bar.insertSubMenu(0, 100, '&File', file);
  bar.insertSubMenu(1, 101, '&Edit', edit);
  const context = menuOf([[10, 'Copy'], [11, 'Paste'], [0, '', 'separator'],
                          [12, 'Delete'], [13, 'Word wrap', 'check']]);

  // Keys go to the focus window: the window takes the title the scenario waits for once it has
  // the focus, so the keys cannot come before it.
  const window = new DesktopWindow({ title: 'Starting', show: false, initialWidth: 480,
                                     initialHeight: 300 });
  window.attachMenu(bar);
  kept.push(window, bar, context);
  window.once('focus', () => {
    window.setCaption('Kiln text sample');
    console.log(JSON.stringify({ caption: window.getCaption(), menuBar: window.isMenuBarShown() }));
    context.popupAt(window, 40, 60, 0, false);
    console.log(JSON.stringify({ popup: 'answered' }));
  });
  window.reveal();
});
