// Work scheduled by a before-exit listener keeps the process running; the event comes again
// each time the loop runs dry.
// expect-stdout: round 1\nround 2\nround 3\nbefore-exit events: 4\n
let events = 0;
process.on('beforeExit', () => {
  events += 1;
  if (events <= 3) setTimeout(() => console.log(`round ${events}`), 1);
});
process.on('exit', () => console.log(`before-exit events: ${events}`));
