// Drives tests/apps/inspection_pick from outside, as an inspection client would, in the
// script-runtime mode:
//
//   KILN_RUN_AS_SCRIPT=1 kiln drive.js tests/apps/inspection_pick
//
// Starts the app with --inspection-port on a free loopback port and the app's desktop scenario,
// opens the page's socket (the WebSocket client of tests/apps/inspection/drive.js), finds the
// page's box, highlights it and reads the window's pixel turn the highlight's colour, clears the
// highlight and reads the page's own colour again. Then it turns pick mode on and has the app
// show the caption the scenario waits for: the scenario moves the pointer onto the box and clicks
// there, and the page must report the box as the picked node while the page itself heard no
// press; a second click of the scenario, after pick mode, reaches the page. Every wait is bounded.
'use strict';
const http = require('http');
const path = require('path');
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
// A point well inside the box, in the view's pixels.
const ON_BOX = { x: 400, y: 200 };

function ok({ reply }, what) {
  if (!reply || reply.error || !reply.result) fail(`${what}: ${show(reply)}`);
  return reply.result;
}

// The next notification named `method`, skipping the others.
function notification(client, method) {
  const wait = async () => {
    for (;;) {
      const message = await client.nextJson();
      if (message.method === method) return message.params;
    }
  };
  return bounded(wait(), method);
}

// The app's answer to `target`. The request stays open until the answer came: some of the app's
// answers wait for the window's frames.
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

  ok(await call(client, 1, 'NodeTree.enable'), 'enabling the node tree');
  const { root } = ok(await call(client, 2, 'NodeTree.getRootNode', { depth: -1 }), 'the tree');
  const { nodeId: box } = ok(await call(client, 3, 'NodeTree.findFirstBySelector',
                                        { nodeId: root.nodeId, selector: '#target' }),
                             'finding the box');
  if (!(box > 0)) fail(`the box has no node id: ${box}`);

  // A highlight shows over the page in the window's next frames; a clear takes it down.
  const red = { r: 255, g: 0, b: 0 };
  ok(await call(client, 4, 'NodeTree.highlightNodeArea',
                { nodeId: box, highlightConfig: { contentColor: red } }),
     'highlighting the box');
  const shown = await appText(ready.server, `/colour?x=${ON_BOX.x}&y=${ON_BOX.y}&not=ffffff`);
  ok(await call(client, 5, 'NodeTree.clearHighlight'), 'clearing the highlight');
  const cleared = await appText(ready.server, `/colour?x=${ON_BOX.x}&y=${ON_BOX.y}&not=ff0000`);
  if (shown !== 'ff0000' || cleared !== 'ffffff') {
    fail(`the box highlighted shows ${shown}, cleared ${cleared}`);
  }

  // Pick mode: the scenario's pointer picks the box, and the page hears none of it.
  const blue = { r: 0, g: 0, b: 255, a: 0.5 };
  ok(await call(client, 6, 'NodeTree.setPickMode',
                { mode: 'pick', highlightConfig: { contentColor: blue } }),
     'picking');
  const picked = notification(client, 'NodeTree.nodeIndicated');
  await appText(ready.server, '/caption?text=Picking');
  const params = await picked;
  if (!isDeepStrictEqual(params, { nodeId: box })) fail(`the picked node: ${show(params)}`);
  const heard = await appText(ready.server, '/presses');
  // After pick mode the next click is the page's again.
  await appText(ready.server, '/caption?text=Picked');
  let after = heard;
  for (let tries = 0; after === heard && tries < 100; ++tries) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    after = await appText(ready.server, '/presses');
  }
  if (heard !== '0' || after !== '1') fail(`presses the page heard: ${heard}, then ${after}`);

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
  process.env.KILN_DESKTOP_SCENARIO = path.join(app, 'scenario.json');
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
    console.error(`inspection pick test: ${text}`);
    process.exit(1);
  }
  console.log('inspection pick test: passed');
}

main();
