// The update service from script: closeWindowsToApply asks both open windows to close, a second
// call meanwhile changes nothing, and the application quits once both have closed.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { updateService, UpdateService } = process._linkedBinding('update_service');
const print = (record) => console.log(JSON.stringify(record));

// A window, icon or menu whose script object is collected closes or stops reporting: the
// application keeps what it waits on for as long as it runs.
const kept = [];

app.on('ready', () => {
  const windows = [new DesktopWindow({ title: 'One' }), new DesktopWindow({ title: 'Two' })];
  kept.push(...windows);
  const closed = [];
  for (const window of windows) {
    window.on('closed', () => {
      closed.push(window);
      if (closed.length === windows.length) {
        print({ closed: closed.length, open: DesktopWindow.listAll().length,
                address: updateService.getSourceAddress(),
                isService: updateService instanceof UpdateService });
        app.quit();
      }
    });
  }
  updateService.checkNow();
  updateService.closeWindowsToApply();
  updateService.closeWindowsToApply();
});
