// Page processes started after the main script's runtime came up: each has the main process's
// standard output and error (not the null device), so a page process's own text on standard
// error, such as the message of a fatal error, reaches the terminal.
'use strict';
const fs = require('fs');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));
const target = (pid, fd) => {
  try {
    return fs.readlinkSync(`/proc/${pid}/fd/${fd}`);
  } catch (error) {
    return 'none';
  }
};

function show(options, document) {
  return new Promise((resolve) => {
    const view = create(options);
    view.once('load-finished', () => setImmediate(() => {
      const pid = view.getOSProcessId();
      resolve([1, 2].map((fd) => target(pid, fd) === target('self', fd)));
    }));
    view.navigate('data:text/html,' + encodeURIComponent(document));
  });
}

app.on('ready', async () => {
  print({ sandboxed: await show({ sandbox: true }, '<p>quiet</p>') });
  print({ runtime: await show({}, "<script>process.stderr.write('a page wrote this\\n')</script>") });
  app.quit();
});
