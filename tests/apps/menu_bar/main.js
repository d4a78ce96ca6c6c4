// A window with File and Edit menus in its menu bar. The desktop scenario beside this file opens
// File from Alt+F (the pointer then moves over Edit, whose menu opens in its place) and from a
// click on its label, choosing an item each time; from the keyboard, F10 then Down, Down and
// Enter (Shift held) run File > Save, and F10, Right, Down, Enter run Edit's first item, Copy;
// then it presses Ctrl+Q, which runs File > Quit through its accelerator. Every command run prints a JSON line. The application reads
// the desktop's accent colour; with Alt held, the scenario changes the colour, and the application
// prints the change and ends. The scenario runs on the virtual clock, whose time waits while input
// is still to be read: the colour changes after every key has been handled, however slow the run.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { Menu } = process._linkedBinding('menu');
const print = (record) => console.log(JSON.stringify(record));

const OPEN = 1, SAVE = 2, QUIT = 3, COPY = 4;
const names = { [OPEN]: 'open', [SAVE]: 'save', [QUIT]: 'quit', [COPY]: 'copy' };
// The first quit (File > Quit) waits for the accent colour's change, which the scenario makes
// with Alt held, so the window's picture shows the mnemonics underlined.
let quitAsked = false;
app.on('before-quit', (event) => {
  if (quitAsked) return;
  quitAsked = true;
  event.preventDefault();
});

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

// A window, icon or menu whose script object is collected closes or stops reporting: the
// application keeps what it waits on for as long as it runs.
const kept = [];

app.on('ready', () => {
  const file = new FileMenu();
  file.insertItem(0, OPEN, '&Open');
  file.insertItem(1, SAVE, '&Save');
  file.insertSeparator(2);
  file.insertItem(3, QUIT, '&Quit');
  const edit = new FileMenu();
  edit.insertItem(0, COPY, '&Copy');
  const bar = new Menu();
  bar.insertSubMenu(0, 100, '&File', file);
  bar.insertSubMenu(1, 101, '&Edit', edit);


  const window = new DesktopWindow({ title: 'Editor' });
  kept.push(window, bar, file, edit);
  window.setFramePosition(100, 100);
  window.attachMenu(bar);
  // The scenario clicks the File label at (120, 140): the bar's first 20 pixels of the client
  // area, whose content starts below it; Edit's label follows at 148.
  print({ client: window.getClientBounds(), menuBar: window.isMenuBarShown() });

  // Loaded after the window, whose dump is then window-1.png.
  const { systemColors, SystemColors } = process._linkedBinding('system_colors');
  SystemColors.prototype._emitNativeEvent = (name, event, ...payload) => {
    print({ event: name, payload });
    if (name === 'colorizationchange' && quitAsked) app.quit();
  };
  print({ accent: systemColors.getColorizationColor(), menuBar: systemColors.getSystemColor('menubar') });
});
