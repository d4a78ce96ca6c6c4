// The process module's functions and version texts as the main script sees them. Each check
// prints "ok NAME" or "FAIL NAME: why"; the exit code is the number of failures.
'use strict';
const { app } = process._linkedBinding('application');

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
  const a = JSON.stringify(actual), e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: ${a} instead of ${e}`);
}
const wholeNumbers = (object) => Object.values(object).every(Number.isInteger);

check('functions', () => {
  for (const name of ['put', 'fault', 'hang', 'getProcessMemoryInfo', 'getSystemMemoryInfo',
                      'getCPUUsage', 'getIOCounters', 'activateUvLoop']) {
    expect(typeof process[name], 'function', name);
  }
});
check('version texts', () => {
  expect(process.versions.appShell, '0.1.0', 'appShell');
  expect(process.versions.appRuntime, '0.1.0', 'appRuntime');
  expect(process.versions.engine, process.versions.v8.split('-')[0], 'engine');
});
check('process memory', () => {
  const memory = process.getProcessMemoryInfo();
  expect(Object.keys(memory).slice(0, 2), ['workingSetSize', 'peakWorkingSetSize'], 'keys');
  expect(memory.workingSetSize > 0 && wholeNumbers(memory), true, 'whole kilobytes');
});
check('system memory', () => {
  const memory = process.getSystemMemoryInfo();
  expect(Object.keys(memory), ['total', 'free', 'swapTotal', 'swapFree'], 'keys');
  expect(memory.total > memory.free && wholeNumbers(memory), true, 'whole kilobytes');
});
check('processor usage', () => {
  const usage = process.getCPUUsage();
  expect(Object.keys(usage), ['percentCPUUsage', 'idleWakeupsPerSecond'], 'keys');
  expect(usage.idleWakeupsPerSecond, 0, 'wake-ups');
});
check('six I/O figures', () => {
  const counters = process.getIOCounters();
  expect(Object.keys(counters), ['readOperationCount', 'writeOperationCount',
                                 'otherOperationCount', 'readTransferCount',
                                 'writeTransferCount', 'otherTransferCount'], 'keys');
  expect(Object.values(counters).every((v) => typeof v === 'number'), true, 'numbers');
  expect(counters.readOperationCount > 0, true, 'the main script was read');
});

// Two requests before the loop runs are one wake-up; the ticks queued meanwhile run once.
let ticks = 0;
process.nextTick(() => ticks++);
check('wake-up requests', () => {
  expect(process.activateUvLoop(), undefined, 'first');
  expect(process.activateUvLoop(), undefined, 'second');
});
app.on('ready', () => {
  setTimeout(() => {
    check('ticks ran once', () => expect(ticks, 1, 'ticks'));
    console.log(failures === 0 ? 'all process checks passed' : `${failures} process checks failed`);
    app.exit(failures);
  }, 5);
});
