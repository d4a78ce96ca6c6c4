// Drives tests/apps/inspection_traffic from outside, as an inspection client would, in the
// script-runtime mode:
//
//   KILN_RUN_AS_SCRIPT=1 kiln drive.js tests/apps/inspection_traffic
//
// Starts the app with --inspection-port on a free loopback port, opens the page's socket (the
// WebSocket client of tests/apps/inspection/drive.js), enables the traffic domain and blocks the
// pattern "blocked", then gives the page's three style sheet links their addresses one at a time
// through the node tree. Each request must be reported in order with its URL: the found sheet as
// starting, its response (status 200, the server's type and header), its data and its end; the
// missing one with its 404 response and its end; the blocked one as starting and failed, for the
// inspection's block. The found sheet's body reads back as the server sent it; the page heard its
// sheet load and the two others fail, and the server was never asked for the blocked one; no
// response's cookie reached the page. Last the page asks for a script of another origin in CORS
// mode (once a fourth sheet loaded) that its server does not let the page read: it is reported as
// failed, and the page is told nothing of its response. Every wait is bounded.
'use strict';
const { isDeepStrictEqual } = require('util');
const {
  fail,
  show,
  bounded,
  call,
  ok,
  appText,
  openPageSocket,
  quitApp,
  runInspected,
} = require('../inspection_client.js');

const kSheet = 'p { color: rgb(0, 128, 0) }';

// The traffic notices of one request, from `early` (those that came before a command's reply)
// then from the socket, up to the one that ends it (finished or failed).
async function requestNotices(client, early) {
  const notices = [];
  const take = (message) => {
    if (typeof message.method === 'string' && message.method.startsWith('ResourceTraffic.')) {
      notices.push(message);
    }
    return message.method === 'ResourceTraffic.loadFinished' ||
           message.method === 'ResourceTraffic.loadFailed';
  };
  for (const message of early) {
    if (take(message)) return notices;
  }
  const wait = async () => {
    for (;;) {
      if (take(await client.nextJson())) return notices;
    }
  };
  return bounded(wait(), 'the end of a request');
}

// One line per notice: its method, and the URL, status, type or reason it carries.
function describe(notices) {
  return notices.map(({ method, params }) => {
    const parts = [method.slice('ResourceTraffic.'.length)];
    if (params.request) parts.push(params.request.url);
    if (params.response) {
      parts.push(params.response.status, params.response.mimeType,
                 params.response.headers?.['X-Served-By'] ?? '-');
    }
    if (params.blockedReason) parts.push(params.blockedReason);
    return parts.join(' ');
  });
}

async function drive(kiln, ready) {
  const client = await openPageSocket(kiln, ready.loaded);

  ok(await call(client, 1, 'ResourceTraffic.enable'), 'enabling the traffic domain');
  ok(await call(client, 2, 'ResourceTraffic.setBlockedPatterns', { patterns: ['blocked'] }),
     'blocking a pattern');
  ok(await call(client, 3, 'NodeTree.enable'), 'enabling the node tree');
  const { root } = ok(await call(client, 4, 'NodeTree.getRootNode', { depth: -1 }), 'the tree');

  const base = ready.loaded.replace(/\/$/, '');
  const kExpected = {
    ok: [`requestStarting ${base}/ok.css`, 'responseArrived 200 text/css traffic-test',
         'dataArrived', 'loadFinished'],
    missing: [`requestStarting ${base}/missing.css`, 'responseArrived 404 text/plain -',
              'loadFinished'],
    blocked: [`requestStarting ${base}/blocked.css`, 'loadFailed inspector'],
    go: [`requestStarting ${base}/go.css`, 'responseArrived 200 text/css traffic-test',
         'dataArrived', 'loadFinished'],
  };
  let id = 5;
  const requestIds = {};
  for (const name of ['ok', 'missing', 'blocked', 'go']) {
    const { nodeId } = ok(await call(client, id++, 'NodeTree.findFirstBySelector',
                                     { nodeId: root.nodeId, selector: `#${name}` }),
                          `finding the ${name} link`);
    if (!(nodeId > 0)) fail(`the ${name} link has no node id: ${nodeId}`);
    const set = await call(client, id++, 'NodeTree.setAttribute',
                           { nodeId, name: 'href', value: `/${name}.css` });
    ok(set, `giving the ${name} link its address`);
    const notices = await requestNotices(client, set.notifications);
    const ids = new Set(notices.map(({ params }) => params.requestId));
    if (ids.size !== 1) {
      fail(`the ${name} sheet's notices name ${ids.size} requests: ${show(notices)}`);
    }
    requestIds[name] = [...ids][0];
    // The page process never learns of the cookies a response sets.
    for (const { params } of notices) {
      const names = Object.keys(params.response?.headers ?? {}).map((n) => n.toLowerCase());
      if (names.includes('set-cookie')) {
        fail(`a response's cookie reached the page: ${show(params)}`);
      }
    }
    const seen = describe(notices);
    if (!isDeepStrictEqual(seen, kExpected[name])) {
      fail(`the ${name} sheet was reported as ${show(seen)}, not ${show(kExpected[name])}`);
    }
  }

  // The found sheet's body reads back as the server sent it.
  const read = await call(client, id++, 'ResourceTraffic.getStoredBody',
                          { requestId: requestIds.ok });
  const body = ok(read, 'reading the sheet\'s body');
  if (!isDeepStrictEqual(body, { body: kSheet, base64Encoded: false })) {
    fail(`the sheet's body: ${show(body)}`);
  }

  // Another origin's script in CORS mode, which its server does not let the page read, follows
  // the go sheet's load (its notices may have come while the body was read): it fails, with no
  // response told of.
  const cross = `http://127.0.0.1:${ready.other}/cross.js`;
  const crossSeen = describe(await requestNotices(client, read.notifications));
  if (!isDeepStrictEqual(crossSeen, [`requestStarting ${cross}`, 'loadFailed'])) {
    fail(`the other origin's script was reported as ${show(crossSeen)}`);
  }

  // The page heard its sheet load and the others fail; the blocked one never left the page.
  let heard = JSON.parse(await appText(ready.server, '/heard'));
  for (let tries = 0; heard.said.length < 4 && tries < 100; ++tries) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    heard = JSON.parse(await appText(ready.server, '/heard'));
  }
  const wanted = { said: ['loaded ok', 'failed missing', 'failed blocked', 'failed cross'],
                   asked: ['/ok.css', '/missing.css', '/go.css', '/cross.js'] };
  if (!isDeepStrictEqual(heard, wanted)) fail(`the page and the server heard ${show(heard)}`);

  client.destroy();
  await quitApp(kiln, ready.server);
}

const app = process.argv[2];
if (!app) {
  console.error('usage: KILN_RUN_AS_SCRIPT=1 kiln drive.js APP_FOLDER');
  process.exit(2);
}
runInspected('inspection traffic test', app, drive);
