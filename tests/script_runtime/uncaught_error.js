// An uncaught error is reported by the runtime with its message and stack, and its exit code.
// expect-exit: 1
// expect-stderr: Error: boom
// expect-stderr: uncaught_error\.js:6
// expect-no-stdout: not reached
throw new Error('boom');
console.log('not reached');
