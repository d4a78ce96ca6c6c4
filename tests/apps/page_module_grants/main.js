// A page served over http in a view made with `sandbox: true`, then in one made with
// `nodeIntegration: false`: once the view granted its process one folder, the page's image module
// reads an image there (the same pixels the main side reads), but not one outside it, nor one
// reached by climbing out of it with "..", nor a relative path. Its child frame of another origin
// (another port) gets no module, from its own loader or from its parent's; a child frame of the
// page's origin gets its module. Of the built-in modules, the page loads the image module only.
// The page puts what it saw into its title; the child frames report to their servers.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const images = process._linkedBinding('image');
const print = (record) => console.log(JSON.stringify(record));

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kiln-module-grants-'));
const granted = path.join(folder, 'granted');
const secret = path.join(folder, 'private');
fs.mkdirSync(granted);
fs.mkdirSync(secret);
// Two small opaque images, one per folder (pixels in the native order, premultiplied).
const picture = (width, height, pixel) => images.createFromBuffer(
  Buffer.from(Array.from({ length: width * height }, () => pixel).flat()), { width, height }).toPNG();
fs.writeFileSync(path.join(granted, 'mark.png'), picture(2, 1, [0, 0, 255, 255]));
fs.writeFileSync(path.join(secret, 'secret.png'), picture(3, 2, [255, 0, 0, 255]));
const expected = images.createFromPath(path.join(granted, 'mark.png')).toDataURL();

// What a frame's script got: the type of what it asked for, or the error it met.
const outcome = `(run) => {
  try { return typeof run(); } catch (error) { return error.constructor.name + ': ' + error.message; }
}`;

// Every built-in module of the main process: of these, a page without the runtime loads only
// the image module (the others reach files, the desktop or the application itself).
const modules = ['application', 'archive', 'capture_sources', 'clipboard', 'crashReporter',
  'desktop_notification', 'desktop_shell', 'desktop_window', 'dialog', 'display_info',
  'document_frame', 'embedded_pages', 'global_hotkeys', 'image', 'inspector', 'items', 'menu',
  'network', 'packed_archive', 'page_value_set', 'page_view', 'page_view_container', 'partition',
  'power_state', 'schemes', 'script_utility', 'sleep_blockers', 'status_area_icon',
  'system_colors', 'trace_control', 'update_service'];

const mainPage = (name, otherOrigin) => `<html><head><title>waiting</title></head><body><script>
const outcome = ${outcome};
const describe = (image) => (image.isEmpty() ? 'empty' : image.toDataURL());
pageChannel.on('go', () => {
  const images = pageChannel.loadModule('image');
  document.title = JSON.stringify({
    loadable: ${JSON.stringify(modules)}.filter(
        (module) => outcome(() => pageChannel.loadModule(module)) === 'object').join(),
    granted: describe(images.createFromPath(${JSON.stringify(path.join(granted, 'mark.png'))})),
    outside: describe(images.createFromPath(${JSON.stringify(path.join(secret, 'secret.png'))})),
    climbing: describe(images.createFromPath(${JSON.stringify(`${granted}/../private/secret.png`)})),
    relative: describe(images.createFromPath('private/secret.png')),
  });
});
</script>
<iframe src="${otherOrigin}/child?view=${name}&frame=other"></iframe>
<iframe src="/child?view=${name}&frame=same"></iframe>
</body></html>`;

// A child frame reports to its own server by asking for a script whose address carries what it
// saw (a frame of another origin may not reach its parent's window).
const childPage = (view, frame) => `<html><body><script>
const outcome = ${outcome};
const saw = {
  own: outcome(() => pageChannel.loadModule('image').createFromPath),
  parents: outcome(() => parent.pageChannel.loadModule('image').createFromPath),
};
if (saw.parents.startsWith('DOMException')) saw.parents = 'the window of another origin is out of reach';
document.write('<script src="/report?view=${view}&frame=${frame}&saw=' +
               encodeURIComponent(JSON.stringify(saw)) + '"></' + 'script>');
</script></body></html>`;

// The reports of the child frames, by view and frame.
const reports = new Map();
let reported = () => {};
const serve = (request, response) => {
  const url = new URL(request.url, 'http://127.0.0.1');
  if (url.pathname === '/report') {
    reports.set(`${url.searchParams.get('view')} ${url.searchParams.get('frame')}`,
                JSON.parse(url.searchParams.get('saw')));
    reported();
    response.writeHead(200, { 'Content-Type': 'text/javascript' });
    return response.end('');
  }
  response.writeHead(200, { 'Content-Type': 'text/html' });
  if (url.pathname === '/child') {
    return response.end(childPage(url.searchParams.get('view'), url.searchParams.get('frame')));
  }
  response.end(mainPage(url.searchParams.get('view'), url.searchParams.get('other')));
};
const pages = http.createServer(serve);
const others = http.createServer(serve);
const listen = (server) => new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
  resolve(`http://127.0.0.1:${server.address().port}`)));

// What the page saw of a read: the main side's own pixels, nothing, or something else.
const reading = (seen) => (seen === expected ? 'the granted pixels' : seen === 'empty' ? 'empty' : 'other pixels');

function attempt(name, options, base, other) {
  return new Promise((resolve) => {
    const view = create(options);
    let reads = null;
    const finish = () => {
      const others = reports.get(`${name} other`);
      const same = reports.get(`${name} same`);
      if (reads !== null && others !== undefined && same !== undefined) {
        resolve({ view: name, reads, other: others, same });
      }
    };
    reported = finish;
    view.on('title-changed', () => {
      const title = view.getTitle();
      if (!title.startsWith('{')) return;
      const { loadable, ...read } = JSON.parse(title);
      reads = { loadable };
      for (const [key, value] of Object.entries(read)) reads[key] = reading(value);
      finish();
    });
    // The grant comes once the page's process runs it; the page reads when told to.
    view.once('load-finished', () => {
      view.grantPathToProcess(`file://${granted}`);
      view.relay(false, 'go', []);
    });
    view.navigate(`${base}/?view=${name}&other=${encodeURIComponent(other)}`);
  });
}

app.on('ready', async () => {
  const base = await listen(pages);
  const other = await listen(others);
  print(await attempt('sandboxed', { sandbox: true }, base, other));
  print(await attempt('no-runtime', { nodeIntegration: false }, base, other));
  pages.close();
  others.close();
  fs.rmSync(folder, { recursive: true, force: true });
  app.quit();
});
