// What leaves a page view: captures of the view (a zero-sized area is the whole view; the
// display's scale sizes the image), zoom read back through both conversions, the inspection
// window's open, toggle and disabled states, an off-screen view's painting state and frames,
// drags refused without an icon or files, and saves of the page with the resources it loaded
// (refused for relative paths and paths with '..', answered with the reason), and a direct print
// on the desktop's one printer.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const image = process._linkedBinding('image');
const print = (record) => console.log(JSON.stringify(record));
const refusal = (run) => {
  try {
    run();
    return 'none';
  } catch (error) {
    return `${error.constructor.name}: ${error.message}`;
  }
};

const page = '<html><head><title>out</title><script src="/lib/app.js"></script></head><body>x</body></html>';
const script = 'var loaded = 1;';
const server = http.createServer((request, response) => {
  if (request.url === '/lib/app.js') {
    response.writeHead(200, { 'Content-Type': 'text/javascript' });
    return response.end(script);
  }
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(page);
});

const capture = (view, ...area) =>
  new Promise((resolve) => view.captureView(...area, (shot) => resolve(shot.getSize())));
const finished = (view) => new Promise((resolve) => view.once('load-finished', resolve));

app.on('ready', () => {
  server.listen(0, '127.0.0.1', async () => {
    const base = `http://127.0.0.1:${server.address().port}/`;
    const view = create({ partition: 'output' });
    const loaded = finished(view);
    view.navigate(base + 'page');
    await loaded;

    print({
      whole: await capture(view, { x: 0, y: 0, width: 0, height: 0 }),
      oneArgument: await capture(view),
      area: await capture(view, { x: 10, y: 10, width: 20, height: 10 }),
      none: refusal(() => view.captureView()),
      notFunction: refusal(() => view.captureView({ x: 0, y: 0, width: 1, height: 1 }, 1)),
    });

    // A subview's size options, seen through what a capture copies; other views ignore them.
    const inner = create({ partition: 'output', subview: true });
    const sizes = [];
    for (const options of [{ normal: { width: 320, height: 200 } }, { normal: { width: 100, height: 0 } },
                           { autoFitContent: true, min: { width: 50, height: 50 }, max: { width: 150, height: 150 } },
                           { max: { width: 120, height: 120 } },
                           { autoFitContent: 'yes', min: { width: 0, height: 60 } }]) {
      inner.setSize(options);
      sizes.push(await capture(inner));
    }
    view.setSize({ normal: { width: 10, height: 10 } });
    print({ sizes, inner: inner.isInner(), windowView: await capture(view),
            notObject: refusal(() => inner.setSize(5)) });

    view.setZoomFactor(1.5);
    const factor = view.readZoomFactor();
    const level = view.readZoomLevel();
    view.setZoomLevel(2);
    print({
      factorBack: Math.abs(factor - 1.5) < 1e-9,
      level: Math.abs(level - Math.log(1.5) / Math.log(1.2)) < 1e-9,
      factorOfLevel2: Math.abs(view.readZoomFactor() - 1.44) < 1e-9,
      mode: view.getMode(), inner: view.isInner(), offscreen: view.isOffscreen(),
    });

    const states = [view.isExaminerOpened()];
    view.openExaminer({ dock: 'bottom' }, 'ignored');
    states.push(view.isExaminerOpened());
    view.toggleExaminer();
    states.push(view.isExaminerOpened());
    view.toggleExaminer();
    states.push(view.isExaminerOpened(), view.isExaminerFocused());
    view.closeExaminer();
    states.push(view.isExaminerOpened());
    const closed = create({ partition: 'output', canDebug: false });
    closed.openExaminer();
    closed.examineAtPoint(3, 4);
    const disabled = [closed.isExaminerOpened()];
    closed.toggleExaminer();
    disabled.push(closed.isExaminerOpened());
    print({ states, disabled });

    const offscreen = create({ partition: 'output', offscreen: true });
    const painting = [offscreen.isOffscreen(), offscreen.isPainting(), offscreen.getFrameRate()];
    offscreen.haltPainting();
    painting.push(offscreen.isPainting());
    offscreen.beginPainting();
    offscreen.setFrameRate(500);
    painting.push(offscreen.isPainting(), offscreen.getFrameRate(), view.getFrameRate(),
                  view.isPainting());
    // Frames reach a subscription as pixel buffers with the repainted area, one per repaint.
    const frames = await new Promise((resolve) => {
      const sizes = [];
      offscreen.startFrameSubscription(true, (buffer, area) => {
        sizes.push({ width: area.width, height: area.height });
        if (sizes.length === 3) resolve(sizes);
        else offscreen.invalidate();
      });
      offscreen.invalidate();
    });
    print({ painting, frames, noCallback: refusal(() => offscreen.startFrameSubscription(true)) });
    // A new subscription replaces the counting one; a repaint delivers its frame, and after the
    // subscription ends a repaint delivers nothing. Ending none is harmless.
    let late = 0;
    await new Promise((resolve) => {
      offscreen.startFrameSubscription(() => { late += 1; resolve(); });
      offscreen.invalidate();
    });
    const ended = [late];
    offscreen.endFrameSubscription();
    offscreen.invalidate();
    offscreen.endFrameSubscription();
    view.endFrameSubscription();
    ended.push(late);
    print({ ended });

    const icon = image.createFromBuffer(Buffer.alloc(16 * 16 * 4, 255), { width: 16, height: 16 });
    print({
      noIcon: refusal(() => view.dragFiles({ files: ['/tmp/a.txt'] })),
      emptyIcon: refusal(() => view.dragFiles({ file: '/tmp/a.txt', icon: image.createEmpty() })),
      noFiles: refusal(() => view.dragFiles({ icon, files: [] })),
      dragged: refusal(() => view.dragFiles({ icon, file: '/tmp/a.txt' })),
    });

    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'page-output-'));
    const save = (file, format) => new Promise((resolve) => {
      const started = view.savePage(file, format, (error) => resolve({ started, error: error && error.message }));
    });
    const complete = await save(path.join(folder, 'page.html'), 'WithResource');
    const bare = await save(path.join(folder, 'bare'), 'withresource');
    const only = await save(path.join(folder, 'only.html'), 'document');
    print({
      complete, bare, only,
      document: fs.readFileSync(path.join(folder, 'page.html'), 'utf8') === page,
      resource: fs.readFileSync(path.join(folder, 'page_parts', 'app.js'), 'utf8') === script,
      bareResource: fs.existsSync(path.join(folder, 'bare_parts', 'app.js')),
      onlyParts: fs.existsSync(path.join(folder, 'only_parts')),
      relative: await save('page.html', 'document'),
      parent: await save(folder + '/../escape.html', 'document'),
      escaped: fs.existsSync(path.join(os.tmpdir(), 'escape.html')),
      badFormat: refusal(() => view.savePage(path.join(folder, 'x.html'), 'pdf', () => {})),
      noCallback: refusal(() => view.savePage(path.join(folder, 'x.html'), 'document')),
    });

    // Printing goes to the desktop's printers (tests/apps/printing shows it whole): here the one
    // printer of a desktop without printers of a scenario's, and the argument checks.
    const done = await new Promise((resolve) => view.print({ direct: true }, (...heard) => resolve(heard)));
    print({
      targets: view.listOutputs(),
      done,
      notFunction: refusal(() => view.print({}, 5)),
      notOptions: refusal(() => view.print('direct')),
    });
    fs.rmSync(folder, { recursive: true });
    server.close();
    app.quit();
  });
});
