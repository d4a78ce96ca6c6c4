// File icons: an icon for a file of a known type, the same from the cache, the size option, and
// the callback the member requires.
'use strict';
const { app } = process._linkedBinding('application');
const print = (record) => console.log(JSON.stringify(record));

app.on('ready', () => {
  let refused = null;
  try {
    app.getFileIcon(__filename, { size: 'small' });
  } catch (error) {
    refused = error.message;
  }
  app.getFileIcon(__filename, (error, icon) => {
    const first = { error, empty: icon.isEmpty(), size: icon.getSize() };
    // The second ask of the same path is answered from the cache.
    app.getFileIcon(__filename, { size: 'whatever' }, (again, cached) => {
      app.getFileIcon(__filename, { size: 'small' }, (small, smallIcon) => {
        print({ refused, first, cached: !again && !cached.isEmpty(), small: smallIcon.getSize() });
        app.quit();
      });
    });
  });
});
