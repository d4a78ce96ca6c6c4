// The shell module from script: shortcut links written, replaced, updated and read back; an https
// address reaches the desktop's opener (the dump's recorder) as one argument while file: and
// made-up schemes are refused; a file goes into the trash with its info record. The folder to
// work in is KILN_SAMPLE_FOLDER, the user's data folder XDG_DATA_HOME. The opens run inside the
// `ready` handler itself: a dumped run records them from the application's first line on.
'use strict';
const fs = require('fs');
const path = require('path');
const { app } = process._linkedBinding('application');
const shell = process._linkedBinding('desktop_shell');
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
  const folder = process.env.KILN_SAMPLE_FOLDER;
  fs.mkdirSync(folder, { recursive: true });
  fs.mkdirSync(process.env.XDG_DATA_HOME, { recursive: true });
  const link = path.join(folder, 'notes.lnk');
  const written = shell.writeShortcut(link, {
    targetPath: '/opt/notes/notes', workingDirectory: '/opt/notes', commandArguments: '--fresh',
    linkDescription: 'Notes', iconPath: '/opt/notes/notes.ico', iconPosition: 2,
    applicationModelId: 'Kiln.Sample.Notes',
  });
  const read = shell.readShortcut(link);
  print({ written, keys: Object.keys(read), read });

  const replaced = shell.writeShortcut(link, 'replaceExisting', { targetPath: '/opt/notes/v2' });
  const afterReplace = shell.readShortcut(link);
  const updated = shell.writeShortcut(link, 'updateExisting', {});
  const afterUpdate = shell.readShortcut(link);
  print({ replaced, target: afterReplace.targetPath, arguments: afterReplace.commandArguments,
          updated, unchanged: JSON.stringify(afterUpdate) === JSON.stringify(afterReplace),
          noTarget: shell.writeShortcut(path.join(folder, 'none.lnk'), {}) });

  print({ missingLink: kind(() => shell.readShortcut(path.join(folder, 'missing.lnk'))),
          badOptions: kind(() => shell.writeShortcut(link, 'updateExisting', 7)),
          badPath: kind(() => shell.revealInFolder(7)),
          badUri: kind(() => shell.openUri(7)) });

  openAndTrash(folder);
});

function openAndTrash(folder) {
  const replies = [];
  const address = 'https://example.org/a b?x=1&y=$(touch /tmp/x);z';
  print({ https: shell.openUri(address),
          file: shell.openUri('file:///etc/passwd'),
          madeUp: shell.openUri('kiln-nowhere:open'),
          twoArguments: shell.openUri('https://example.org/two', () => replies.push('called')),
          withCallback: shell.openUri('javascript:alert(1)', {}, (error) => replies.push(error)),
          okCallback: shell.openUri('mailto:someone@example.org', {}, (e) => replies.push(e)) });
  print({ replies });

  const doomed = path.join(folder, 'doomed.txt');
  fs.writeFileSync(doomed, 'bye');
  const trash = path.join(process.env.XDG_DATA_HOME, 'Trash');
  print({ trashed: shell.moveToRecycleBin(doomed), gone: !fs.existsSync(doomed),
          inTrash: fs.readFileSync(path.join(trash, 'files', 'doomed.txt'), 'utf8'),
          info: fs.existsSync(path.join(trash, 'info', 'doomed.txt.trashinfo')) });
  shell.playAlertSound();
  app.quit();
}
