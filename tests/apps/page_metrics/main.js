// The processes' metrics while a page view's page process runs, then after it was killed.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end('<html><head><title>measured</title></head><body>measured</body></html>');
});

// The kinds of the listed processes by whose they are: the main process, the view's, another.
function summary(view) {
  const metrics = app.getAppMetrics();
  const page = view.getOSProcessId();
  return metrics
    .map((entry) => {
      const owner = entry.pid === process.pid ? 'main' : entry.pid === page ? 'view' : 'other';
      const measured = entry.memory.workingSetSize > 0 && typeof entry.cpu.percentCPUUsage === 'number';
      return `${owner}:${entry.type}:${measured}`;
    })
    .sort();
}

app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    print({ alone: summary({ getOSProcessId: () => 0 }) });
    const view = create({ partition: 'measured' });
    view.once('load-finished', () => {
      const page = view.getOSProcessId();
      print({ open: summary(view), pageRuns: page > 0 && page !== process.pid,
              sameInBoth: app.getAppMemoryInfo().some((entry) => entry.pid === page) });
      view.once('page-process-closed', () => {
        // The process table hears of the end before the view does.
        const listed = app.getAppMetrics().map((entry) => entry.pid);
        print({ afterKill: listed.length, mainOnly: listed[0] === process.pid,
                killedListed: listed.includes(page) });
        server.close();
        app.quit();
      });
      process.kill(page, 'SIGKILL');
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/`);
  });
});
