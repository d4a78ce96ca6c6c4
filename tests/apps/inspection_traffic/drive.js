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
const http = require('http');
const { isDeepStrictEqual } = require('util');
const {
  TestFailure,
  fail,
  show,
  bounded,
  freePort,
  Kiln,
  get,
  WebSocketClient,
  call,
} = require('../inspection/drive.js');

const RUN_LIMIT_MS = 50000;
const kSheet = 'p { color: rgb(0, 128, 0) }';

function ok({ reply }, what) {
  if (!reply || reply.error || !reply.result) fail(`${what}: ${show(reply)}`);
  return reply.result;
}

// The app's answer to `target`.
function appText(appPort, target) {
  const answer = new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port: appPort, path: target }, (response) => {
      let body = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => (body += chunk));
      response.on('end', () => {
        if (response.statusCode === 200) resolve(body);
        reject(new TestFailure(`the app's ${target} answered ${response.statusCode}`));
      });
    }).on('error', reject);
  });
  return bounded(answer, `the app's answer to ${target}`);
}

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
  const address = await bounded(kiln.address, 'the inspection server\'s address');
  const found = /^http:\/\/127\.0\.0\.1:(\d+)\/([0-9a-f]{32})\/$/.exec(address);
  if (!found) fail(`no inspection server address: ${address}`);
  const token = found[2];
  const { port } = kiln;
  const list = JSON.parse((await get(port, `/${token}/targets`)).body);
  const pages = list.filter((target) => target.url === ready.loaded);
  if (pages.length !== 1) fail(`the target list does not name the page: ${show(list)}`);
  const origin = `ws://127.0.0.1:${port}`;
  const { client } = await WebSocketClient.open(port, pages[0].socket.slice(origin.length),
                                                { Origin: `http://127.0.0.1:${port}` });
  if (!client) fail('the page\'s socket was refused');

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
  await appText(ready.server, '/quit');
  const ended = await bounded(kiln.exited, 'kiln to end');
  if (ended.code !== 0) fail(`kiln ended with ${ended.code} (signal ${ended.signal})`);
}

async function main() {
  const app = process.argv[2];
  if (!app) {
    console.error('usage: KILN_RUN_AS_SCRIPT=1 kiln drive.js APP_FOLDER');
    process.exit(2);
  }
  const port = await freePort();
  const kiln = new Kiln(port, [`--inspection-port=${port}`, app]);
  const run = async () => {
    const line = await bounded(kiln.nextLine(), 'the page\'s load');
    if (line === null) fail('kiln ended before the page loaded');
    await drive(kiln, JSON.parse(line));
  };
  try {
    await bounded(run(), 'the whole run', RUN_LIMIT_MS);
  } catch (error) {
    kiln.kill();
    await bounded(kiln.closed, 'kiln to end', 10000).catch(() => {});
    console.error(`kiln stdout:\n${kiln.out}\nkiln stderr:\n${kiln.err}`);
    const text = error instanceof TestFailure ? error.message : error.stack;
    console.error(`inspection traffic test: ${text}`);
    process.exit(1);
  }
  console.log('inspection traffic test: passed');
}

main();
