// Two pages that keep what they allocate, one node after another and one typed array after
// another, under a page memory bound of kBoundMiB (the switch is copied to every page process).
// Each page's process ends at the bound, with its line on standard error and page-process-closed
// giving the code of an abort; the highest resident size its process reached, read from the
// system while it ran, stays within kPeakSlack (a tenth) above the bound; and the main process's resident size
// stays within kMainSlackMB (20 MB) of what it was before the pages.
'use strict';
const fs = require('fs');
const { app, appendSwitch } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

// The checked builds' page processes start larger (the checkers' own memory is resident too).
const kBoundMiB = Number(process.env.KILN_TEST_PAGE_BOUND_MIB || 384);
// The thread checker's shadow of every page the main process touches is resident too, several
// times the page itself, so its builds give the main process more room.
const kMainSlackMB = Number(process.env.KILN_TEST_MAIN_SLACK_MB || 20);
// How far above the bound a page process's peak may reach, as a share of the bound: what grows
// between two readings of the resident size. The address checker's own shadow and quarantine
// grow beside the page's memory, out of the bound's sight, so its builds give a fifth.
const kPeakSlack = Number(process.env.KILN_TEST_PEAK_SLACK || 0.1);
appendSwitch('page-memory-limit', String(kBoundMiB));

const pages = {
  nodes: 'const kept = []; for (;;) kept.push(document.createElement("div"));',
  typedArrays: 'const kept = []; for (;;) kept.push(new Uint8Array(1 << 20));',
};

// Reads the peak resident size of process `pid` in bytes from the system, again and again, into
// one buffer: the watch makes next to no garbage, which would grow the main process it measures.
class PeakWatch {
  constructor() {
    this.buffer = Buffer.alloc(4096);
    this.fd = -1;
    this.peak = 0;
  }
  read(pid) {
    try {
      if (this.fd < 0) this.fd = fs.openSync(`/proc/${pid}/status`, 'r');
      const length = fs.readSync(this.fd, this.buffer, 0, this.buffer.length, 0);
      let at = this.buffer.indexOf('VmHWM:');
      if (at < 0 || at >= length) return;
      let kib = 0;
      for (at += 6; at < length && this.buffer[at] !== 10; ++at) {
        const digit = this.buffer[at] - 48;
        if (digit >= 0 && digit <= 9) kib = kib * 10 + digit;
      }
      this.peak = Math.max(this.peak, kib * 1024);
    } catch {
      // The process has ended.
    }
  }
  close() {
    if (this.fd >= 0) fs.closeSync(this.fd);
  }
}

// Opens a view on a small page first, so that the main process's own share of a view is made
// before its resident size is taken; then the view navigates to the page that allocates.
function run(name) {
  return new Promise((resolve) => {
    const view = create({ sandbox: true });
    let mainBefore = 0;
    const peak = new PeakWatch();
    let watch = null;
    view.once('load-finished', () => {
      mainBefore = process.memoryUsage().rss;
      const pid = view.getOSProcessId();
      watch = setInterval(() => peak.read(pid), 2);
      view.navigate('data:text/html,' + encodeURIComponent(`<script>${pages[name]}</script>`));
    });
    view.once('page-process-closed', (event, code) => {
      clearInterval(watch);
      peak.close();
      const mainGrowth = process.memoryUsage().rss - mainBefore;
      console.error(`${name}: page peak ${(peak.peak / 1048576).toFixed(1)} MiB, main grew ` +
                    `${(mainGrowth / 1048576).toFixed(1)} MiB`);
      resolve({ page: name, code, seen: peak.peak > 0,
                withinBound: peak.peak <= kBoundMiB * (1 + kPeakSlack) * 1048576,
                mainKept: Math.abs(mainGrowth) <= kMainSlackMB * 1000 * 1000 });
    });
    view.navigate('data:text/html,<title>before</title>');
  });
}

app.on('ready', async () => {
  for (const name of Object.keys(pages)) print(await run(name));
  app.quit();
});
