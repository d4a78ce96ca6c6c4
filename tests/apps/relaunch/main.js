// Relaunches itself once with new arguments. The first instance records its process id and
// asks for the relaunch, then quits; the second records its arguments and whether the first was
// still running when it started. Records go to the file named by KILN_TEST_RELAUNCH_RECORD.
'use strict';
const fs = require('fs');
const { app } = process._linkedBinding('application');

const record = process.env.KILN_TEST_RELAUNCH_RECORD;
const marker = process.argv.find((argument) => argument.startsWith('--relaunched-from='));
if (marker === undefined) {
  fs.writeFileSync(record, JSON.stringify({ first: process.pid }) + '\n');
  const started = app.relaunch({ args: [`--relaunched-from=${process.pid}`, __dirname,
                                        'an argument with spaces', ''] });
  fs.appendFileSync(record, JSON.stringify({ requested: started }) + '\n');
  app.exit(0);
} else {
  const first = Number(marker.slice(marker.indexOf('=') + 1));
  let firstAlive = true;
  try {
    process.kill(first, 0);
  } catch (error) {
    firstAlive = error.code !== 'ESRCH';
  }
  fs.appendFileSync(record, JSON.stringify({ second: process.pid, firstAlive,
                                             args: process.argv.slice(-2) }) + '\n');
  app.exit(0);
}
