// Sleep blockers from script: in a fresh process the first request gets id 0 and the next 1
// (loading the module again answers the same set); a screen request beside a system one keeps the screen on until it
// stops; stop answers true once; kind names off by case or a character are refused. One request
// is still held at quit, so the desktop's record shows it.
'use strict';
const { app } = process._linkedBinding('application');
const { sleepBlockerList: blockers } = process._linkedBinding('sleep_blockers');
const print = (record) => console.log(JSON.stringify(record));
const refusal = (run) => {
  try {
    run();
    return 'accepted';
  } catch (error) {
    return error.constructor.name;
  }
};

app.on('ready', () => {
  const { sleepBlockerList: others } = process._linkedBinding('sleep_blockers');
  const screen = blockers.start('keep-screen-turned-on');
  const system = others.start('keep-system-awake-only');
  print({ screen, system, sameSet: blockers === others });

  const awake = blockers.start('keep-system-awake-only');
  const stopped = [blockers.stop(screen), blockers.stop(screen)];
  print({ awake, stopped, screenRunning: blockers.isRunning(screen),
          awakeRunning: blockers.isRunning(awake), unknown: blockers.stop(9999) });

  print({
    upper: refusal(() => blockers.start('Keep-screen-turned-on')),
    longer: refusal(() => blockers.start('keep-screen-turned-on!')),
    shorter: refusal(() => blockers.start('keep-system-awake-onl')),
    number: refusal(() => blockers.start(1)),
    none: refusal(() => blockers.start()),
    badId: refusal(() => blockers.stop('x')),
    next: blockers.start('keep-screen-turned-on'),
  });
  others.stop(system);
  app.quit();
});
