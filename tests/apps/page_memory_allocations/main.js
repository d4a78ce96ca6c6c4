// Pages that keep what their large allocations hold, under a page memory bound of kBoundMiB (the
// switch is copied to every page process): 8 MB texts in text nodes (the engine's strings), 8 MB
// texts laid out (the line layout), 8 MB blobs copied from one array (the blob store), a blob made of itself twice over and over (its
// list of parts), and 8 MB blobs read as text. Each page's process ends at the bound, with its line
// on standard error and page-process-closed giving the code of an abort; the highest resident
// size its process reached, read from the system while it ran, stays within kPeakSlack above the
// bound. A page with eight PNG images of 8192 x 8192 pixels (a few kilobytes each, 256 MiB each
// once decoded; 16384 x 16384 under the larger bound of the checked builds) sees each fail with
// its error event, its process within the bound.
'use strict';
const fs = require('fs');
const zlib = require('zlib');
const { app, appendSwitch } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const kBoundMiB = Number(process.env.KILN_TEST_PAGE_BOUND_MIB || 64);
// How far above the bound a page process's peak may reach, as a share of the bound: what grows
// between two readings of the resident size, and memory the bound does not watch.
const kPeakSlack = Number(process.env.KILN_TEST_PEAK_SLACK || 0.1);
appendSwitch('page-memory-limit', String(kBoundMiB));

// A PNG of `side` x `side` one-bit grey pixels, all black: it deflates to next to nothing.
function blackPng(side) {
  const table = new Int32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c;
  });
  const crc = (bytes) => {
    let c = -1;
    for (const byte of bytes) c = table[(c ^ byte) & 255] ^ (c >>> 8);
    return (c ^ -1) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const check = Buffer.alloc(4);
    check.writeUInt32BE(crc(body));
    return Buffer.concat([length, body, check]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header[8] = 1;  // bit depth
  header[9] = 0;  // grey
  const rows = Buffer.alloc((side / 8 + 1) * side);  // each row: filter 0, then zero bits
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
                        chunk('IDAT', zlib.deflateSync(rows, { level: 9 })),
                        chunk('IEND', Buffer.alloc(0))]);
}

// Each page stops after twice the bound and reports it, so that a page its bound does not stop
// never takes more than that.
const kMiB8 = 8 << 20;
const kCap = 2 * kBoundMiB * 1048576;
const unbounded = 'console.log(JSON.stringify({ code: "unbounded" }))';
const pages = {
  textNodes: `const text = 'x'.repeat(${kMiB8}); const kept = [];
              while (kept.length * ${kMiB8} < ${kCap}) kept.push(document.createTextNode(text));
              ${unbounded};`,
  // Laid out, a text takes several times its size in glyphs and line boxes.
  layoutText: `const text = 'x '.repeat(1 << 18);
               for (let laid = 0; laid < ${kCap}; laid += 64 * text.length) {
                 const block = document.createElement('div');
                 block.textContent = text;
                 document.documentElement.appendChild(block);
                 block.offsetHeight;
               }
               ${unbounded};`,
  blobs: `const bytes = new Uint8Array(${kMiB8}); const kept = [];
          while (kept.length * ${kMiB8} < ${kCap}) kept.push(new Blob([bytes]));
          ${unbounded};`,
  // The parts double with every blob: a part takes some 32 bytes.
  blobDoubling: `let blob = new Blob(['x']);
                 for (let parts = 1; parts * 32 < ${kCap}; parts *= 2) blob = new Blob([blob, blob]);
                 ${unbounded};`,
  blobText: `const blob = new Blob([new Uint8Array(${kMiB8}).fill(120)]); const kept = [];
             const next = () => {
               if (kept.length * ${kMiB8} >= ${kCap}) return ${unbounded};
               const reader = new FileReader();
               reader.onload = () => { kept.push(reader.result); next(); };
               reader.readAsText(blob);
             };
             next();`,
};
// A side whose decoded pixels are more than the bound (four times the bound of the plain build).
const kSide = kBoundMiB > 256 ? 16384 : 8192;
const png = blackPng(kSide).toString('base64');
const images = `let failed = 0, loaded = 0;
  const settle = () => { if (failed + loaded === 8) console.log(JSON.stringify({ failed, loaded })); };
  for (let i = 0; i < 8; ++i) {
    const image = new Image();
    image.onerror = () => { ++failed; settle(); };
    image.onload = () => { ++loaded; settle(); };
    image.src = 'data:image/png;base64,${png}#' + i;
  }`;

// Reads the peak resident size of process `pid` in bytes from the system, into one buffer.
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

// Opens a view on a small page, then navigates it to the page that allocates and watches its
// process's peak until the process ends or the page reports.
function run(name, script) {
  return new Promise((resolve) => {
    const view = create({ sandbox: true });
    const peak = new PeakWatch();
    let watch = null;
    let done = false;
    const finish = (record) => {
      clearInterval(watch);
      peak.close();
      console.error(`${name}: page peak ${(peak.peak / 1048576).toFixed(1)} MiB`);
      resolve({ page: name, ...record, seen: peak.peak > 0,
                withinBound: peak.peak <= kBoundMiB * (1 + kPeakSlack) * 1048576 });
    };
    view.once('load-finished', () => {
      const pid = view.getOSProcessId();
      watch = setInterval(() => peak.read(pid), 2);
      view.navigate('data:text/html,' + encodeURIComponent(`<script>${script}</script>`));
    });
    // The page's report (the images', or a page past its cap) or the end of its process,
    // whichever comes first.
    view.on('page-log-report', (event, level, text) => {
      if (done) return;
      done = true;
      peak.read(view.getOSProcessId());
      let record;
      try {
        record = JSON.parse(text);
      } catch {
        record = { report: text };
      }
      finish(record);
      view.destroy();
    });
    view.once('page-process-closed', (event, code) => {
      if (done) return;
      done = true;
      finish({ code });
    });
    view.navigate('data:text/html,<title>before</title>');
  });
}

app.on('ready', async () => {
  for (const [name, script] of Object.entries(pages)) print(await run(name, script));
  print(await run('images', images));
  app.quit();
});
