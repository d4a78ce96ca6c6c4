// A partition's stored data and main-thread members from script, against a loopback server:
// clearing every kind for every origin (without arguments, and with a function alone as the
// completion), unknown kind names clearing nothing, a number in the list counting as no list,
// upper-case names, one origin and one quota; the user agent the server receives and its
// override; offline conditions failing a page load as offline and loading again once lifted;
// the permission handler's refusals; restoring an interrupted item and the refused descriptions.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app } = process._linkedBinding('application');
const { fromPartition } = process._linkedBinding('partition');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));
const refusal = (run) => {
  try {
    run();
    return 'accepted';
  } catch (error) {
    return `${error.constructor.name}: ${error.message}`;
  }
};

const kinds = ['appfiles', 'filestores', 'records', 'keyedentries', 'objectcache', 'tables',
               'backgroundjobs'];
const quotas = ['transient', 'persisting', 'mirrored'];
const agents = [];
const server = http.createServer((request, response) => {
  agents.push(request.headers['user-agent']);
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end('<html><head><title>agent</title></head><body>agent</body></html>');
});

// Loads `url` in `view`: the error code, or 0 when it finished.
function load(view, url) {
  return new Promise((resolve) => {
    const finished = () => { view.removeListener('loading-error', failed); resolve(0); };
    const failed = (event, code) => { view.removeListener('load-finished', finished); resolve(code); };
    view.once('load-finished', finished);
    view.once('loading-error', failed);
    view.navigate(url);
  });
}

app.on('ready', () => {
  server.listen(0, '127.0.0.1', async () => {
    const port = server.address().port;
    const base = `http://127.0.0.1:${port}/`;
    const store = fromPartition('persist:store');
    const folder = path.join(app.getPath('userData'), 'Partitions', 'store', 'Storage');
    const origins = [`http_127.0.0.1_${port}`, 'https_other.test_443'];
    const seed = () => {
      fs.rmSync(folder, { recursive: true, force: true });
      for (const kind of kinds) {
        for (const quota of quotas) {
          fs.mkdirSync(path.join(folder, kind, quota), { recursive: true });
          for (const origin of origins) fs.writeFileSync(path.join(folder, kind, quota, origin), 'x');
        }
      }
    };
    // The files left, as kind/quota/origin with the loopback origin written "here".
    const left = () => {
      const found = [];
      for (const kind of kinds) {
        for (const quota of quotas) {
          for (const origin of origins) {
            if (fs.existsSync(path.join(folder, kind, quota, origin))) {
              found.push(`${kind}/${quota}/${origin === origins[0] ? 'here' : 'other'}`);
            }
          }
        }
      }
      return found;
    };
    const setCookie = () => new Promise((resolve) => store.cookies.set(
      { url: base, name: 'kept', value: '1', expirationDate: Date.now() / 1000 + 3600 }, resolve));
    const cookieCount = () => new Promise((resolve) =>
      store.cookies.get({}, (error, list) => resolve(list.length)));
    const clear = (options) => new Promise((resolve) => store.eraseStoredData(options, resolve));

    seed();
    await setCookie();
    const before = [left().length, await cookieCount()];
    // Without arguments there is no completion: a second clearing of nothing comes after it.
    store.eraseStoredData();
    await clear({ kindList: [] });
    print({ before, withoutArguments: [left().length, await cookieCount()] });

    seed();
    await setCookie();
    await new Promise((resolve) => store.eraseStoredData(resolve));
    const functionAlone = [left().length, await cookieCount()];
    seed();
    await setCookie();
    await clear({ kindList: ['nothing', 'cookie', 'tables '] });
    const unknownNames = [left().length, await cookieCount()];
    await clear({ kindList: ['tables', 5] });
    const numberInList = [left().length, await cookieCount()];
    print({ functionAlone, unknownNames, numberInList });

    seed();
    await setCookie();
    await clear({ kindList: ['TABLES', 'Cookies'], origin: base });
    const upperCaseOneOrigin = [left().filter((file) => file.startsWith('tables/')),
                                await cookieCount()];
    await clear({ kindList: ['records'], limits: ['Transient', 'unknown'] });
    const oneQuota = left().filter((file) => file.startsWith('records/'));
    print({ upperCaseOneOrigin, oneQuota, total: left().length });
    store.flushStoredData();

    const net = fromPartition('agents');
    const view = create({ partition: 'agents', subview: false });
    const defaultLoad = await load(view, base + 'one');
    const sentDefault = agents.at(-1) === net.getUserAgent();
    net.setUserAgent('Sample/9 (test)');
    const overriddenLoad = await load(view, base + 'two');
    print({ defaultLoad, sentDefault, overriddenLoad, sent: agents.at(-1),
            reported: net.getUserAgent() });

    const heard = agents.length;
    net.emulateConditions({ offline: true, delayMs: 5 });
    const offline = await load(view, base + 'three');
    net.emulateConditions({ offline: false, delayMs: 5, inboundBytesPerSec: 1e6 });
    const throttledOnly = await load(view, base + 'four');
    net.emulateConditions({ offline: true });
    net.stopEmulatingConditions();
    const online = await load(view, base + 'five');
    print({ offline, throttledOnly, online, requestsWhileOffline: agents.length - heard - 2 });

    print({
      handlerNumber: refusal(() => net.setPermissionHandler(5)),
      handlerMissing: refusal(() => net.setPermissionHandler()),
      handlerNull: refusal(() => net.setPermissionHandler(null)),
      handlerFunction: refusal(() => net.setPermissionHandler((view, name, answer) => answer(true))),
      folder: refusal(() => net.setItemsFolder(path.join(app.getPath('userData'), 'items'))),
    });

    const restored = new Promise((resolve) => store.once('item-starting', (event, item, page) =>
      resolve({ url: item.getURL(), state: item.getState(), received: item.getReceivedBytes(),
                total: item.getTotalBytes(), path: item.getSavePath(), page })));
    const description = { path: path.join(folder, 'partial.bin'), urlTrail: [base + 'file'],
                          offset: 4, length: 10, etag: '"v1"' };
    print({
      offsetEqualsLength: refusal(() => store.restoreItem({ ...description, offset: 10 })),
      lengthZero: refusal(() => store.restoreItem({ ...description, length: 0, offset: -5 })),
      noUrls: refusal(() => store.restoreItem({ ...description, urlTrail: [] })),
      relative: refusal(() => store.restoreItem({ ...description, path: 'partial.bin' })),
      climbing: refusal(() => store.restoreItem({ ...description, path: '/tmp/a/../b.bin' })),
      notObject: refusal(() => store.restoreItem(5)),
      accepted: refusal(() => store.restoreItem(description)),
    });
    const item = await restored;
    print({ ...item, url: item.url === base + 'file', path: item.path === description.path });
    server.close();
    app.quit();
  });
});
