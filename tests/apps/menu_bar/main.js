// A window with a File menu in its menu bar. The desktop scenario beside this file opens the menu
// from Alt+F, from F10 and from a click on its label, choosing an item each time, then presses
// Ctrl+Q, which runs File > Quit through its accelerator. Every command run prints a JSON line;
// Quit ends the application.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { Menu } = process._linkedBinding('menu');
const print = (record) => console.log(JSON.stringify(record));

const OPEN = 1, SAVE = 2, QUIT = 3;
const names = { [OPEN]: 'open', [SAVE]: 'save', [QUIT]: 'quit' };

class FileMenu extends Menu {
  // Runs while the menu is made; its delegate is read right after, once.
  _init() {
    this.delegate = {
      isCommandIdEnabled: () => true,
      isCommandIdVisible: () => true,
      getAcceleratorForCommandId: (id) => (id === QUIT ? 'Ctrl+Q' : undefined),
      executeCommand: (modifiers, id) => {
        print({ command: names[id], shift: modifiers.shiftKey, ctrl: modifiers.ctrlKey });
        if (id === QUIT) app.quit();
      },
    };
  }
}

// A delegate set once the menu is made is not used; the runtime warns of it on standard error.
const late = new Menu();
late.delegate = { isCommandIdEnabled: () => true };

app.on('ready', () => {
  const file = new FileMenu();
  file.insertItem(0, OPEN, '&Open');
  file.insertItem(1, SAVE, '&Save');
  file.insertSeparator(2);
  file.insertItem(3, QUIT, '&Quit');
  const bar = new Menu();
  bar.insertSubMenu(0, 100, '&File', file);

  const window = new DesktopWindow({ title: 'Editor' });
  window.setFramePosition(100, 100);
  window.attachMenu(bar);
  // The scenario clicks the File label at (120, 140): the bar's first 20 pixels of the client
  // area, whose content starts below it.
  print({ client: window.getClientBounds(), menuBar: window.isMenuBarShown() });
});
