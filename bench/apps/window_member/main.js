// Times `rounds` calls of a DesktopWindow member (isModal: the receiver check, no arguments, a
// boolean result) and of a plain bound function of the binding frame (DesktopWindow.findById
// with an id no window has: one integer argument, a registry lookup, null), each the median of
// five runs after a warm-up, and prints {"memberNs":..,"plainNs":..} per call.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const rounds = Number(process.env.KILN_BENCH_ROUNDS || 1000000);

function time(body) {
  const runs = [];
  for (let run = 0; run < 6; ++run) {
    const start = process.hrtime.bigint();
    body();
    runs.push(Number(process.hrtime.bigint() - start) / rounds);
  }
  runs.shift();  // the warm-up
  runs.sort((a, b) => a - b);
  return runs[2];
}

app.on('ready', () => {
  const w = new DesktopWindow({ show: false });
  let sink = 0;
  const memberNs = time(() => {
    for (let i = 0; i < rounds; ++i) sink += w.isModal() ? 1 : 0;
  });
  const plainNs = time(() => {
    for (let i = 0; i < rounds; ++i) sink += DesktopWindow.findById(-1) === null ? 1 : 0;
  });
  console.log(JSON.stringify({ memberNs, plainNs, sink: sink > 0 }));
  app.quit();
});
