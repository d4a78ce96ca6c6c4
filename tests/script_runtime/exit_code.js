// process.exitCode decides the exit status when the loop runs dry.
// expect-exit: 7
process.exitCode = 7;
