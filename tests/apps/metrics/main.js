// The processes' metrics: one entry, the main process, under both member names.
'use strict';
const { app } = process._linkedBinding('application');
app.on('ready', () => {
  const metrics = app.getAppMetrics();
  const memory = app.getAppMemoryInfo();
  const entry = metrics[0];
  console.log(JSON.stringify({
    count: metrics.length,
    type: entry.type,
    mainPid: entry.pid === process.pid,
    memoryKeys: Object.keys(entry.memory),
    workingSet: entry.memory.workingSetSize > 0,
    peakAtLeastWorkingSet: entry.memory.peakWorkingSetSize >= entry.memory.workingSetSize,
    cpuKeys: Object.keys(entry.cpu),
    sameShape: memory.length === metrics.length && memory[0].pid === entry.pid,
  }));
  app.quit();
});
