// A window with a menu of two accelerators (Ctrl+S saves, Ctrl+Q quits) shows a page that cancels
// the Ctrl+S it hears. The scenario types Ctrl+S, then Ctrl+Q: each press reaches the page first;
// the page's cancelled Ctrl+S runs no menu command, the Ctrl+Q it did not use runs Quit. What the
// page heard and the commands that ran are printed, then the application quits.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');
const { Menu } = process._linkedBinding('menu');

const SAVE = 1;
const QUIT = 2;
const accelerators = { [SAVE]: 'Ctrl+S', [QUIT]: 'Ctrl+Q' };
const print = (record) => console.log(JSON.stringify(record));
const kept = [];
let heard = '';

class FileMenu extends Menu {
  _init() {
    this.delegate = {
      isCommandIdEnabled: () => true,
      isCommandIdVisible: () => true,
      isCommandIdChecked: () => false,
      getAcceleratorForCommandId: (id) => accelerators[id],
      executeCommand: (modifiers, id) => {
        print({ command: id === SAVE ? 'save' : 'quit', pageHeard: heard });
        if (id === QUIT) app.quit();
      },
    };
  }
}

app.on('ready', () => {
  const file = new FileMenu();
  file.insertItem(0, SAVE, '&Save');
  file.insertItem(1, QUIT, '&Quit');
  const bar = new FileMenu();
  bar.insertSubMenu(0, 100, '&File', file);

  const window = new DesktopWindow({ initialWidth: 640, initialHeight: 400 });
  window.setCaption('loading');
  window.attachMenu(bar);
  const container = new PageViewContainer({ pageOptions: { nodeIntegration: false } });
  const client = window.getClientBounds();
  container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
  window.setAttachedView(container);
  window.reveal();
  const page = container.pageView;
  kept.push(window, container, page, bar, file);
  page.on('page-log-report', (event, level, text) => {
    if (text.startsWith('heard ')) heard = text.slice(6);
  });
  page.on('frame-shown', (event, count) => {
    if (count === 1) window.setCaption('Accelerators');
  });
  page.navigate('file://' + path.join(__dirname, 'index.html'));
});
