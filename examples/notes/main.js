// The sample application of `make run`: it follows its own start, writes a note into its data
// folder, reports what it uses and quits with exit code 0.
'use strict';
const fs = require('fs');
const path = require('path');
const { app } = process._linkedBinding('application');

app.on('will-finish-launching', () => console.log('about to start'));
app.on('ready', (event, launchInfo) => {
  console.log(`${app.getName()} ${app.getVersion()} is ready`);
  const data = app.getPath('userData');
  fs.mkdirSync(data, { recursive: true });
  const note = path.join(data, 'last-run.txt');
  fs.writeFile(note, `ran at ${new Date().toISOString()}\n`, (error) => {
    console.log(error ? `could not write ${note}: ${error.message}` : `wrote ${note}`);
    const [main] = app.getAppMetrics();
    console.log(`main process ${main.pid}: ${main.memory.workingSetSize} KiB resident`);
    app.quit();
  });
});
app.on('before-quit', () => console.log('quitting'));
app.on('quit', (event, code) => console.log(`done (exit code ${code})`));
