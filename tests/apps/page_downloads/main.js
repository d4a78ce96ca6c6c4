// A page view's downloads against a loopback server: each asks the session where it goes before
// it writes. The first gets a save path from the 'item-starting' listener, the second the save
// dialog's answer from the scenario (its title is the item's URL; the test writes the scenario
// with a path in its build folder), the third no answer, which cancels it with nothing written.
// Each line says where the bytes went.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const body = 'x'.repeat(50000);
const server = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'application/octet-stream',
                            'Content-Disposition': 'attachment; filename="report.bin"' });
  response.end(body);
});

app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const base = `http://127.0.0.1:${server.address().port}/`;
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kiln-downloads-'));
    const view = create({});
    const names = ['by-script.bin', 'by-dialog.bin', 'cancelled.bin'];
    view.session.on('item-starting', (event, item) => {
      const name = path.basename(item.getURL());
      if (name === 'by-script.bin') item.setSavePath(path.join(scratch, 'chosen-by-script.bin'));
      item.on('done', (doneEvent, state) => {
        const saved = item.getSavePath();
        print({ name, state, savedAs: saved ? path.basename(saved) : null,
                whole: saved ? fs.readFileSync(saved, 'latin1') === body : false });
        if (saved) fs.rmSync(saved, { force: true });
        const next = names.indexOf(name) + 1;
        if (next < names.length) {
          view.downloadURL(base + names[next]);
        } else {
          fs.rmSync(scratch, { recursive: true, force: true });
          server.close();
          app.quit();
        }
      });
    });
    view.once('load-finished', () => view.downloadURL(base + names[0]));
    view.navigate('data:text/html,<title>downloads</title>');
  });
});
