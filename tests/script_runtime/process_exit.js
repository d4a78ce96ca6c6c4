// process.exit() ends the run at once with its code; the exit event is raised once and nothing
// scheduled runs afterwards. The timer and the immediate are scheduled just before the exit, so
// that a slow start-up cannot let either become due first.
// expect-exit: 3
// expect-stdout: ^exit event 3\n$
process.on('exit', (code) => console.log(`exit event ${code}`));
process.on('beforeExit', () => console.log('no before-exit after process.exit'));
setImmediate(() => {
  setTimeout(() => console.log('timer that must not run'), 0);
  setImmediate(() => console.log('immediate that must not run'));
  process.exit(3);
});
