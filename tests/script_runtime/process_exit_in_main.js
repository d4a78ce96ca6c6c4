// process.exit() while the main script still runs.
// expect-exit: 5
// expect-no-stdout: after
process.exit(5);
console.log('after');
