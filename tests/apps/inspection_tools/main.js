// The inspection tools of two pages: the page shown in a window opens them docked on its right
// (the front end places the page in the left two thirds), a page view without a window opens
// them in a window of their own. The capture sources are then listed as JSON lines: the screen,
// the page's window (its preview shows the tools' background on the right, the page's on the
// left) and the tools window. Closing the tools window's tools leaves the list without it.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { create } = process._linkedBinding('page_view');
const { captureSources } = process._linkedBinding('capture_sources');
const print = (record) => console.log(JSON.stringify(record));
const page = 'data:text/html,<title>inspected</title><p>inspected</p>';

function loaded(view) {
  return new Promise((resolve) => view.once('load-finished', resolve));
}
// The tools' front end has loaded and spoken to its host.
function toolsReady(view) {
  return new Promise((resolve) => view.once('examiner-notices', resolve));
}
function listSources() {
  return new Promise((resolve) => {
    captureSources._emitNativeEvent = (name, event, sources) => resolve(sources);
    captureSources.listSources(true, true, { width: 200, height: 150 });
  });
}
// The preview pixel at (x, y) as "rrggbb" (the bitmap is premultiplied BGRA and opaque).
function pixel(image, x, y) {
  const { width } = image.getSize();
  const bytes = image.toBitmap();
  const at = (y * width + x) * 4;
  return [bytes[at + 2], bytes[at + 1], bytes[at]].map((b) => b.toString(16).padStart(2, '0')).join('');
}
function record(source) {
  const line = { name: source.name, kind: source.id.split(':')[0] };
  if (source.name === 'Inspected page') {
    const { width, height } = source.preview.getSize();
    line.page = pixel(source.preview, Math.floor(width * 0.2), Math.floor(height / 2));
    line.tools = pixel(source.preview, Math.floor(width * 0.9), Math.floor(height / 2));
  }
  return line;
}

// A window, icon or menu whose script object is collected closes or stops reporting: the
// application keeps what it waits on for as long as it runs.
const kept = [];

app.on('ready', async () => {
  const window = new DesktopWindow({ title: 'Inspected page', contentOptions: { canDebug: true } });
  const shown = window.pageView;
  kept.push(window);
  const first = loaded(shown);
  shown.navigate(page);
  window.reveal();
  await first;
  let ready = toolsReady(shown);
  shown.openExaminer({ dock: 'right' });
  await ready;
  print({ docked: { open: shown.isExaminerOpened(), frontEnd: typeof shown.debuggerPageContent } });

  const loose = create({ partition: 'inspection-tools', canDebug: true });
  const second = loaded(loose);
  loose.navigate(page);
  await second;
  ready = toolsReady(loose);
  loose.openExaminer({ dock: 'right' });  // no window to dock in: a window of its own
  await ready;
  print({ undocked: { open: loose.isExaminerOpened(), frontEnd: typeof loose.debuggerPageContent } });

  // The docked tools place the page once they know the view's size: wait for that frame.
  let sources = await listSources();
  for (let i = 0; i < 50 && sources.map(record).some((s) => s.tools && s.tools === s.page); i++) {
    sources = await listSources();
  }
  for (const source of sources) print(record(source));

  loose.closeExaminer();
  print({ closed: !loose.isExaminerOpened(), sources: (await listSources()).map((s) => s.name) });
  app.quit();
});
