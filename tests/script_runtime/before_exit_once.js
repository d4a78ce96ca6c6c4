// With nothing pending after loading, the before-exit event comes once and the exit code is the
// one the exit event reports.
// expect-exit: 4
// expect-stdout: ^before-exit 1\nexit 0\n$
let events = 0;
process.on('beforeExit', () => console.log(`before-exit ${++events}`));
process.on('exit', (code) => {
  console.log(`exit ${code}`);
  process.exitCode = 4;
});
