// process.fault() crashes the process at once.
// expect-exit: signal
// expect-no-stdout: after
process.fault();
console.log('after');
