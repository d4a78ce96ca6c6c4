// process.exit() ends the run at once with its code; the exit event is raised once and nothing
// scheduled runs afterwards.
// expect-exit: 3
// expect-stdout: ^exit event 3\n$
setTimeout(() => console.log('timer that must not run'), 50);
process.on('exit', (code) => console.log(`exit event ${code}`));
process.on('beforeExit', () => console.log('no before-exit after process.exit'));
setImmediate(() => process.exit(3));
