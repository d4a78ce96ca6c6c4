// Two real processes of one application. The first takes the single-instance lock and starts the
// second from another working directory with extra arguments; the second finds the first,
// hands its launch over and quits. The first prints what its callback received and what the
// second printed, then quits.
'use strict';
const { spawn } = require('child_process');
const os = require('os');
const { app } = process._linkedBinding('application');
const print = (record) => console.log(JSON.stringify(record));

const isSecond = process.argv.includes('--second-launch');
let handedOver = null;
let secondEnded = null;

function finishWhenBothCame() {
  if (handedOver === null || secondEnded === null) return;
  print({ callback: handedOver, second: secondEnded });
  // After the quit the lock is released: asking again makes this process the first once more.
  app.quit();
}

const shouldQuit = app.makeSingleInstance((argv, directory) => {
  handedOver = {
    marker: argv.includes('--second-launch') && argv.includes('handed-over'),
    directory,
    sameDirectory: directory === os.tmpdir(),
  };
  finishWhenBothCame();
});

if (isSecond) {
  print({ second: true, shouldQuit });
  app.on('ready', () => app.quit());
} else {
  print({ first: true, shouldQuit, again: app.makeSingleInstance(() => {}) });
  app.on('ready', () => {
    const child = spawn(process.execPath, [app.getAppPath(), '--second-launch', 'handed-over'],
                        { cwd: os.tmpdir(), stdio: ['ignore', 'pipe', 'inherit'] });
    let output = '';
    child.stdout.on('data', (chunk) => { output += chunk; });
    child.on('exit', (code) => {
      secondEnded = { code, said: output.trim() };
      finishWhenBothCame();
    });
  });
}
