// Drives tests/apps/inspection_pick from outside, as an inspection client would, in the
// script-runtime mode:
//
//   KILN_RUN_AS_SCRIPT=1 kiln drive.js tests/apps/inspection_pick
//
// Starts the app with --inspection-port on a free loopback port and the app's desktop scenario,
// opens the page's socket (the client of tests/apps/inspection_client.js), finds the
// page's box, highlights it and reads the window's pixel turn the highlight's colour, clears the
// highlight and reads the page's own colour again. Then it turns pick mode on and has the app
// show the caption the scenario waits for: the scenario moves the pointer onto the box and clicks
// there, and the page must report the box as the picked node while the page itself heard no
// press; a second click of the scenario, after pick mode, reaches the page. Every wait is bounded.
'use strict';
const path = require('path');
const { isDeepStrictEqual } = require('util');
const {
  fail,
  show,
  call,
  ok,
  notification,
  appText,
  openPageSocket,
  quitApp,
  runInspected,
} = require('../inspection_client.js');

// A point well inside the box, in the view's pixels.
const ON_BOX = { x: 400, y: 200 };

async function drive(kiln, ready) {
  const client = await openPageSocket(kiln, ready.loaded);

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
  await quitApp(kiln, ready.server);
}

const app = process.argv[2];
if (!app) {
  console.error('usage: KILN_RUN_AS_SCRIPT=1 kiln drive.js APP_FOLDER');
  process.exit(2);
}
process.env.KILN_DESKTOP_SCENARIO = path.join(app, 'scenario.json');
runInspected('inspection pick test', app, drive);
