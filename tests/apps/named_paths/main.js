// Named paths under the test's HOME, overrides, and the names and paths that are refused. Each
// check prints "ok NAME" or "FAIL NAME: why"; the exit code is the number of failures.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');

const home = process.env.HOME;
let failures = 0;
function check(name, body) {
  try {
    body();
    console.log(`ok ${name}`);
  } catch (error) {
    failures++;
    console.log(`FAIL ${name}: ${error && error.message}`);
  }
}
function expect(actual, expected, what) {
  if (actual !== expected) throw new Error(`${what}: ${JSON.stringify(actual)} instead of ${JSON.stringify(expected)}`);
}
function refused(body, message, what) {
  try {
    body();
  } catch (error) {
    expect(error.message, message, what);
    return;
  }
  throw new Error(`${what}: not refused`);
}

check('home and temp', () => {
  expect(app.getPath('home'), home, 'home');
  expect(path.isAbsolute(app.getPath('temp')), true, 'temp');
});
check('application folders under HOME', () => {
  expect(app.getPath('appData'), path.join(home, '.config'), 'appData');
  expect(app.getPath('cache'), app.getPath('appData'), 'cache is appData');
  expect(app.getPath('userData'), path.join(home, '.config', 'named-paths'), 'userData');
  expect(app.getPath('logs'), path.join(home, '.config', 'named-paths', 'logs'), 'logs');
  expect(app.getPath('userCache'), path.join(home, '.cache', 'named-paths'), 'userCache');
  expect(app.getPath('desktop'), app.getPath('userDesktop'), 'desktop');
  expect(app.getPath('desktop').startsWith(home), true, 'desktop under HOME');
  expect(app.getPath('documents').startsWith(home), true, 'documents under HOME');
  expect(app.getPath('exe'), process.execPath, 'exe');
});
check('unknown and case-changed names', () => {
  refused(() => app.getPath('nowhere'), "The application has no path named 'nowhere'", 'unknown');
  refused(() => app.getPath('Home'), "The application has no path named 'Home'", 'case changed');
  refused(() => app.setPath('nowhere', '/tmp'), 'No path of that name can be set', 'unknown override');
  // A known name whose key does not resolve (no machine registry entry here) reads the same.
  refused(() => app.getPath('machinePluginFolderPath'),
          "The application has no path named 'machinePluginFolderPath'", 'unresolved key');
});
check('relative overrides', () => {
  refused(() => app.setPath('temp', 'relative/dir'), 'Path must be absolute', 'relative');
  // The relative path is reported before the name is looked at.
  refused(() => app.setPath('nowhere', 'relative'), 'Path must be absolute', 'relative first');
});
check('overrides', () => {
  const elsewhere = path.join(home, 'elsewhere');
  app.setPath('appData', elsewhere);
  expect(app.getPath('appData'), elsewhere, 'appData');
  expect(app.getPath('cache'), elsewhere, 'the other name of the same key');
  app.setPath('userData', path.join(elsewhere, 'data'));
  expect(app.getPath('userData'), path.join(elsewhere, 'data'), 'userData');
});
console.log(failures === 0 ? 'all path checks passed' : `${failures} path checks failed`);
app.on('ready', () => app.exit(failures));
