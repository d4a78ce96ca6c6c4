// Name and version from the manifest, the name setter's round trip and its argument check.
'use strict';
const { app } = process._linkedBinding('application');
const print = (record) => console.log(JSON.stringify(record));

print({ name: app.getName(), version: app.getVersion() });
app.setName('renamed');
app.setVersion('9.9');
print({ name: app.getName(), version: app.getVersion() });
try {
  app.setName(42);
  print({ refused: false });
} catch (error) {
  print({ refused: error.constructor.name, name: app.getName() });
}
app.on('ready', () => app.quit());
