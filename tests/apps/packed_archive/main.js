// Archives from script: a packed archive of content/ (files, links, a link cycle and a link out
// of the archive) answered entry by entry, one extracted copy per entry, and nothing after dispose.
'use strict';
const fs = require('fs');
const { app } = process._linkedBinding('application');
const { openArchive, runArchiveBootstrap } = process._linkedBinding('packed_archive');
const print = (record) => console.log(JSON.stringify(record));

app.on('ready', () => {
  const path = process.env.KILN_SAMPLE_ARCHIVE;
  const archive = openArchive(path);
  print({ missing: openArchive(path + '.missing'), opened: typeof archive,
          samePath: archive.archivePath === path });

  const link = archive.entryStat('readme-link');
  const directory = archive.entryStat('docs');
  print({ linkStat: [link.isLinkEntry, link.isFileEntry, link.byteSize, link.dataOffset],
          directoryStat: [directory.isDirectoryEntry, directory.isFileEntry],
          directoryInfo: archive.entryInfo('docs'),
          linkInfo: JSON.stringify(archive.entryInfo('second-link')) ===
              JSON.stringify(archive.entryInfo('docs/readme.txt')),
          linkSize: archive.entryInfo('second-link').byteSize,
          root: archive.listEntries(''),
          resolved: [archive.resolveLink('second-link'), archive.resolveLink('data.json')] });

  const first = archive.extractToFile('docs/readme.txt');
  const second = archive.extractToFile('docs/readme.txt');
  print({ samePath: first === second,
          bytesMatch: fs.readFileSync(first, 'utf8') === 'packed bytes\n' });

  print({ cycle: [archive.entryInfo('cycle-a'), archive.extractToFile('cycle-b')],
          outside: [archive.entryInfo('escape'), archive.extractToFile('escape'),
                    archive.entryInfo('../escape.txt')] });

  const support = {};
  runArchiveBootstrap(support, 'archives');
  print({ split: support.archives.splitPath('/opt/App.KILN/ui/a.js'),
          none: support.archives.splitPath('/opt/app/ui') });

  const descriptor = archive.descriptor();
  archive.dispose();
  archive.dispose();
  print({ openDescriptor: descriptor >= 0, descriptor: archive.descriptor(),
          after: [archive.entryInfo('data.json'), archive.entryStat('data.json'),
                  archive.listEntries(''), archive.resolveLink('data.json'),
                  archive.extractToFile('data.json')],
          copyGone: !fs.existsSync(first) });
  app.quit();
});
