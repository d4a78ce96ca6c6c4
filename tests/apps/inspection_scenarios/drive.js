// Drives tests/apps/inspection_scenarios from outside, as an inspection client would, in the
// script-runtime mode:
//
//   KILN_RUN_AS_SCRIPT=1 kiln drive.js tests/apps/inspection_scenarios tree,style,...
//
// Starts the app with --inspection-port on a free loopback port, opens its page's socket (the
// client of tests/apps/inspection_client.js) and runs the named scenarios in turn over that one
// socket, each through the domain it is about and each checked against what the page itself
// sees through its script:
//   tree     reads the node tree, sets an attribute and undoes it;
//   style    edits the rule that styles a paragraph, sees its computed colour change, undoes it;
//   fetch    follows the page's fetch to the app's server from its start to its end and reads
//            its body back;
//   pause    pauses on a node-change breakpoint, looks at the paused page and resumes;
//   console  hears the page's console message with its address and line;
//   layers   reads the layer tree, the reasons of the layers and a paint snapshot of the view's
//            layer, in which the page's box shows where the page lays it out;
//   touch    injects a finger's touch, move and lift and sees the page's listeners hear them;
//   counts   reads the counts of documents, nodes and listeners, and sees those the page makes
//            counted.
// A failing scenario is reported by its name with what it expected and saw, and the next one
// runs; the test fails when any did. Every wait is bounded.
'use strict';
const { isDeepStrictEqual } = require('util');
const zlib = require('zlib');
const {
  fail,
  show,
  bounded,
  call,
  ok,
  notification,
  findNode,
  openPageSocket,
  quitApp,
  runInspected,
} = require('../inspection_client.js');

// One socket's commands, numbered in the order they go.
class Session {
  constructor(client) {
    this.client = client;
    this.id = 0;
  }

  // The reply and the notifications that came before it.
  send(method, params) {
    return call(this.client, ++this.id, method, params);
  }

  // The command's result; a refusal fails naming `what`.
  async result(method, params, what = method) {
    return ok(await this.send(method, params), what);
  }

  // The command's error; a success fails naming `what`.
  async refused(method, params, what = method) {
    const { reply } = await this.send(method, params);
    if (!reply.error || typeof reply.error.message !== 'string') {
      fail(`${what}: expected an error, got ${show(reply)}`);
    }
    return reply.error;
  }

  // The value of `expression` in the page, as script there sees it.
  async evaluate(expression) {
    const result = await this.result('Runtime.evaluate', { expression, returnByValue: true },
                                     `evaluating ${expression}`);
    if (result.exceptionDetails) fail(`${expression} threw: ${show(result.exceptionDetails)}`);
    return result.result.value;
  }

  // Evaluates `expression` in the page until `test` passes on its value (bounded).
  async until(expression, test, what) {
    let value;
    for (let tries = 0; tries < 100; ++tries) {
      value = await this.evaluate(expression);
      if (test(value)) return value;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    fail(`${what}: ${expression} is still ${show(value)}`);
  }

  next(method, early) {
    return notification(this.client, method, early);
  }
}

function expectEqual(seen, expected, what) {
  if (!isDeepStrictEqual(seen, expected)) {
    fail(`${what}: expected ${show(expected)}, saw ${show(seen)}`);
  }
}

// The paragraph's node id in a freshly read tree.
async function targetNode(session) {
  const { root } = await session.result('NodeTree.getRootNode', { depth: -1 }, 'the tree');
  const { nodeId } = await session.result(
      'NodeTree.findFirstBySelector', { nodeId: root.nodeId, selector: '#target' },
      'finding the paragraph');
  if (!(nodeId > 0)) fail(`the paragraph has no node id: ${nodeId}`);
  return { root, nodeId };
}

const attribute = (name) => `document.getElementById("target").getAttribute("${name}")`;
const kAttribute = attribute('data-edited');

async function treeScenario(session) {
  await session.result('NodeTree.enable');
  const { root, nodeId } = await targetNode(session);
  const html = root.children?.find((node) => node.localName === 'html');
  const names = (html?.children ?? []).map((node) => node.localName);
  expectEqual(names, ['head', 'body'], 'the document element\'s children');
  const paragraph = findNode(root, (node) => node.nodeId === nodeId);
  expectEqual(paragraph?.attributes, ['id', 'target', 'class', 'hi'],
              'the paragraph\'s attributes');

  await session.result('NodeTree.markEditCheckpoint');
  const set = await session.send('NodeTree.setAttribute',
                                 { nodeId, name: 'data-edited', value: 'yes' });
  ok(set, 'setting an attribute');
  expectEqual(await session.next('NodeTree.attributeChanged', set.notifications),
              { nodeId, name: 'data-edited', value: 'yes' }, 'the notice of the set attribute');
  expectEqual(await session.evaluate(kAttribute), 'yes', 'the attribute the page sees set');

  const undone = await session.send('NodeTree.undoEdit');
  ok(undone, 'undoing the attribute');
  expectEqual(await session.next('NodeTree.attributeRemoved', undone.notifications),
              { nodeId, name: 'data-edited' }, 'the notice of the undone attribute');
  expectEqual(await session.evaluate(kAttribute), null, 'the attribute the page sees undone');
  const { markup } = await session.result('NodeTree.getMarkup', { nodeId });
  expectEqual(markup, '<p id="target" class="hi">styled</p>', 'the paragraph\'s markup');
}

const kColour = 'getComputedStyle(document.getElementById("target")).color';

// The paragraph's colour as the style domain computes it.
async function computedColour(session, nodeId) {
  const { computedValues } = await session.result('Cascade.listNodeComputedValues', { nodeId });
  return computedValues.find((entry) => entry.name === 'color')?.value;
}

async function styleScenario(session) {
  await session.result('NodeTree.enable');
  await session.result('Cascade.enable');
  const { nodeId } = await targetNode(session);
  const { matchedRules } = await session.result('Cascade.collectNodeMatches', { nodeId });
  const match = (matchedRules ?? []).find(({ rule }) => rule.selectorList.text === 'p.hi');
  const declaration = match?.rule.declaration;
  if (!declaration?.sheetId || !declaration.range) {
    fail(`no rule p.hi with a sheet and a range among ${show(matchedRules)}`);
  }
  expectEqual(declaration.text, ' color: rgb(255, 0, 0) ', 'the rule\'s declaration text');
  expectEqual(await computedColour(session, nodeId), 'rgb(255, 0, 0)', 'the colour at first');

  await session.result('NodeTree.markEditCheckpoint');
  const { declarations } = await session.result('Cascade.editDeclarationTexts', {
    edits: [{ sheetId: declaration.sheetId, range: declaration.range,
              text: ' color: rgb(0, 128, 0) ' }],
  }, 'editing the rule');
  expectEqual(declarations?.[0]?.properties?.[0]?.value, 'rgb(0, 128, 0)',
              'the edited declaration');
  expectEqual(await computedColour(session, nodeId), 'rgb(0, 128, 0)',
              'the computed colour edited');
  expectEqual(await session.evaluate(kColour), 'rgb(0, 128, 0)', 'the colour the page sees edited');

  await session.result('NodeTree.undoEdit', undefined, 'undoing the rule\'s edit');
  expectEqual(await computedColour(session, nodeId), 'rgb(255, 0, 0)',
              'the computed colour undone');
  expectEqual(await session.evaluate(kColour), 'rgb(255, 0, 0)', 'the colour the page sees undone');
  const { text } = await session.result('Cascade.readSheetText', { sheetId: declaration.sheetId });
  expectEqual(text, 'p.hi { color: rgb(255, 0, 0) }', 'the sheet\'s text undone');
}

// The traffic notices up to the end of the request for `url` (finished or failed), those of
// other requests left out; `early` are looked at first.
async function requestNotices(session, url, early) {
  const notices = [];
  let requestId = null;
  const take = ({ method, params }) => {
    if (typeof method !== 'string' || !method.startsWith('ResourceTraffic.')) return false;
    if (method === 'ResourceTraffic.requestStarting' && params.request.url === url) {
      requestId = params.requestId;
    }
    if (requestId === null || params.requestId !== requestId) return false;
    notices.push({ method: method.slice('ResourceTraffic.'.length), params });
    return method === 'ResourceTraffic.loadFinished' || method === 'ResourceTraffic.loadFailed';
  };
  for (const message of early) {
    if (take(message)) return notices;
  }
  const wait = async () => {
    for (;;) {
      if (take(await session.client.nextJson())) return notices;
    }
  };
  return bounded(wait(), `the end of the request for ${url}`);
}

async function fetchScenario(session, ready) {
  await session.result('ResourceTraffic.enable');
  const url = ready.loaded + 'data';
  const started = await session.send('Runtime.evaluate', { expression: 'fetchData()' });
  ok(started, 'starting the fetch');
  const notices = await requestNotices(session, url, started.notifications);
  // Data may come in several pieces; the order is start, response, data, end.
  const kinds = notices.map(({ method }) => method)
                    .filter((method, i, all) => method !== 'dataArrived' || all[i - 1] !== method);
  expectEqual(kinds, ['requestStarting', 'responseArrived', 'dataArrived', 'loadFinished'],
              'the fetch\'s notices');
  const { params: { request } } = notices[0];
  expectEqual([request.method, request.url], ['GET', url], 'the fetch\'s request');
  const { params: { response } } = notices[1];
  expectEqual([response.status, response.mimeType, response.headers['X-Served-By']],
              [200, 'application/json', 'scenarios'], 'the fetch\'s response');
  const received = notices.filter(({ method }) => method === 'dataArrived')
                       .reduce((sum, { params }) => sum + params.dataLength, 0);
  expectEqual(received, ready.data.length, 'the length of the data the fetch received');

  const body = await session.result('ResourceTraffic.getStoredBody',
                                    { requestId: notices[0].params.requestId }, 'the body');
  expectEqual(body, { body: ready.data, base64Encoded: false }, 'the fetch\'s body');
  expectEqual(await session.until('window.fetched', (value) => value !== null, 'the page\'s fetch'),
              ready.data, 'the text the page read');
  await session.result('ResourceTraffic.disable');
}

async function pauseScenario(session) {
  await session.result('NodeTree.enable');
  await session.result('Debugger.enable');
  const { nodeId } = await targetNode(session);
  await session.result('DomBreakpoint.setNodeBreakpoint', { nodeId, type: 'nodeChange' });
  const changing = await session.send('Runtime.evaluate', { expression: 'changeLater()' });
  ok(changing, 'asking the page to change the paragraph');
  const paused = await session.next('Debugger.paused', changing.notifications);
  expectEqual([paused.reason, paused.data?.type, paused.data?.nodeId],
              ['nodeChange', 'nodeChange', nodeId], 'the pause');
  // Paused before the change: the attribute is not there yet and the script has not gone on.
  const frame = paused.callFrames?.[0]?.callFrameId;
  if (typeof frame !== 'string') fail(`the pause has no call frame: ${show(paused)}`);
  const onFrame = await session.result(
      'Debugger.evaluateOnCallFrame',
      { callFrameId: frame, expression: `[${attribute('data-changed')}, changed]`,
        returnByValue: true }, 'looking at the paused page');
  expectEqual(onFrame.result?.value, [null, false], 'the page while paused');

  const resuming = await session.send('Debugger.resume');
  ok(resuming, 'resuming');
  await session.next('Debugger.resumed', resuming.notifications);
  expectEqual(await session.until('changed', (value) => value === true, 'the change'), true,
              'the page after resuming');
  await session.result('DomBreakpoint.removeNodeBreakpoint', { nodeId, type: 'nodeChange' });
  await session.result('Debugger.disable');
}

// The page's console message in either form a client may hear it: the script engine's console
// call (its line in the top frame of its stack) or the message log's entry. Both count lines
// from 0.
function consoleMessage(message, text) {
  const { method, params } = message;
  if (method === 'Runtime.consoleAPICalled' && params.args?.[0]?.value === text) {
    const top = params.stackTrace?.callFrames?.[0];
    return { url: top?.url, line: top?.lineNumber };
  }
  if (method === 'MessageLog.entryAdded' && params.message?.text === text) {
    return { url: params.message.url, line: params.message.line };
  }
  return null;
}

async function consoleScenario(session, ready) {
  const line = ready.page.split('\n').findIndex((text) => text.includes("console.log('said '"));
  const enabled = await session.send('MessageLog.enable');
  ok(enabled, 'enabling the message log');
  const asked = await session.send('Runtime.evaluate', { expression: 'say("hello")' });
  ok(asked, 'asking the page to say hello');
  const wait = async () => {
    for (const message of [...enabled.notifications, ...asked.notifications]) {
      const found = consoleMessage(message, 'said hello');
      if (found) return found;
    }
    for (;;) {
      const found = consoleMessage(await session.client.nextJson(), 'said hello');
      if (found) return found;
    }
  };
  const heard = await bounded(wait(), 'the page\'s console message "said hello"');
  expectEqual(heard, { url: ready.loaded, line }, 'the console message\'s place');
  await session.result('MessageLog.disable');
}

// Reads a PNG data URL of 8-bit RGB or RGBA rows: its size, and `pixel(x, y)` giving the colour
// there as [red, green, blue].
function readPng(dataUrl) {
  const bytes = Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64');
  const width = bytes.readUInt32BE(16);
  const height = bytes.readUInt32BE(20);
  const [depth, colourType] = [bytes[24], bytes[25]];
  const channels = { 2: 3, 6: 4 }[colourType];
  if (depth !== 8 || !channels || bytes[28] !== 0) {
    fail(`the snapshot's image is no plain 8-bit RGB(A) image: ${depth}, ${colourType}`);
  }
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    if (bytes.toString('latin1', at + 4, at + 8) === 'IDAT') {
      data.push(bytes.subarray(at + 8, at + 8 + length));
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = [];
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    const above = rows[y - 1] ?? Buffer.alloc(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0;
      const b = above[i];
      const c = i >= channels ? above[i - channels] : 0;
      const p = a + b - c;
      const [pa, pb, pc] = [Math.abs(p - a), Math.abs(p - b), Math.abs(p - c)];
      const paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      row[i] += [0, a, b, (a + b) >> 1, paeth][filter];
    }
    rows.push(row);
  }
  const pixel = (x, y) => [...rows[y].subarray(x * channels, x * channels + 3)];
  return { width, height, pixel };
}

async function layersScenario(session) {
  await session.result('NodeTree.enable');
  const { root: tree } = await session.result('NodeTree.getRootNode', { depth: -1 }, 'the tree');
  const boxNode = findNode(tree, (node) => node.attributes?.[1] === 'layer');
  const enabled = await session.send('CompositingLayer.enable');
  ok(enabled, 'enabling the layer domain');
  const { layers } = await session.next('CompositingLayer.treeChanged', enabled.notifications);
  if (!Array.isArray(layers) || layers.length < 2) fail(`the layer tree: ${show(layers)}`);
  // Pre-order: every parent comes before its children, the view's own layer first.
  const seen = new Set();
  for (const layer of layers) {
    if (layer.parentLayerId !== undefined && !seen.has(layer.parentLayerId)) {
      fail(`layer ${layer.layerId} comes before its parent: ${show(layers)}`);
    }
    seen.add(layer.layerId);
  }
  const [root] = layers;
  const view = await session.evaluate('[innerWidth, innerHeight]');
  expectEqual([root.parentLayerId, root.width, root.height, root.hasContent],
              [undefined, ...view, true], 'the view\'s layer');

  // The transformed box's layer: where the page lays the box out, its transform and its node.
  const box = layers.find((layer) => layer.backendNodeId === boxNode?.backendNodeId);
  if (!box) fail(`no layer of the box ${show(boxNode)}: ${show(layers)}`);
  const place = await session.evaluate(
      '(({ offsetLeft, offsetTop }) => [offsetLeft, offsetTop])(document.getElementById("layer"))');
  expectEqual([box.parentLayerId, box.offsetX, box.offsetY, box.width, box.height, box.hasContent],
              [root.layerId, ...place, 120, 80, false], 'the box\'s layer');
  expectEqual(box.transform?.slice(12, 14), [8, 0], 'the translation of the box\'s layer');
  for (const [layer, reasons] of [[root, ['root']], [box, ['transform']]]) {
    expectEqual(await session.result('CompositingLayer.explainCompositing',
                                     { layerId: layer.layerId }),
                { reasons }, `the reasons of layer ${layer.layerId}`);
  }
  for (const [layerId, what] of [['no layer', 'that is no number'], ['999999', 'of no layer']]) {
    await session.refused('CompositingLayer.explainCompositing', { layerId },
                          `the reasons of a layer id ${what}`);
  }
  // Only the view's layer draws: a box layer has no picture of its own.
  await session.refused('CompositingLayer.capturePicture', { layerId: box.layerId },
                        'a snapshot of the box\'s layer');

  const first = await session.result('CompositingLayer.capturePicture', { layerId: root.layerId });
  const second = await session.result('CompositingLayer.capturePicture', { layerId: root.layerId });
  if (!(Number(second.pictureId) > Number(first.pictureId))) {
    fail(`snapshot ids do not rise: ${first.pictureId}, then ${second.pictureId}`);
  }
  const { image } = await session.result('CompositingLayer.renderPicture',
                                         { pictureId: first.pictureId });
  if (!/^data:image\/png;base64,[A-Za-z0-9+/]+=*$/.test(image ?? '')) {
    fail(`the snapshot's image: ${show(image)}`);
  }
  // The picture is the page as it shows: the box blue where the page sees it, white beside it.
  const png = readPng(image);
  expectEqual([png.width, png.height], view, 'the size of the snapshot\'s image');
  const drawn = await session.evaluate(
      '(({ left, top, right, bottom }) => [left, top, right, bottom])(' +
      'document.getElementById("layer").getBoundingClientRect())');
  const [left, top, right, bottom] = drawn;
  const middle = [Math.floor((left + right) / 2), Math.floor((top + bottom) / 2)];
  expectEqual(png.pixel(...middle), [0, 0, 255], `the snapshot's pixel at ${middle}`);
  expectEqual(png.pixel(right + 20, middle[1]), [255, 255, 255],
              `the snapshot's pixel beside the box at ${[right + 20, middle[1]]}`);

  const { commands } = await session.result('CompositingLayer.listPictureCommands',
                                            { pictureId: first.pictureId });
  if (!Array.isArray(commands) || commands.length === 0 ||
      !commands.every((command) => typeof command === 'object' && command !== null)) {
    fail(`the snapshot's commands: ${show(commands)}`);
  }
  // The page recolours its box: the view's layer paint is reported, and a new snapshot shows it.
  const kBox = 'document.getElementById("layer").style';
  const recoloured = await session.send('Runtime.evaluate',
                                        { expression: `${kBox}.background = "rgb(0, 128, 0)"` });
  ok(recoloured, 'recolouring the box');
  const painted = await session.next('CompositingLayer.layerPainted', recoloured.notifications);
  expectEqual(painted.layerId, root.layerId, 'the painted layer');
  const third = await session.result('CompositingLayer.capturePicture', { layerId: root.layerId });
  const { image: recolouredImage } = await session.result('CompositingLayer.renderPicture',
                                                          { pictureId: third.pictureId });
  expectEqual(readPng(recolouredImage).pixel(...middle), [0, 128, 0],
              'the recoloured box in a new snapshot');
  await session.evaluate(`${kBox}.background = "rgb(0, 0, 255)"`);

  await session.result('CompositingLayer.releasePicture', { pictureId: first.pictureId });
  await session.refused('CompositingLayer.renderPicture', { pictureId: first.pictureId },
                        'rendering a released snapshot');
  await session.result('CompositingLayer.disable');
  await session.refused('CompositingLayer.renderPicture', { pictureId: second.pictureId },
                        'rendering a snapshot after disable');
}

async function touchScenario(session) {
  // Points in the paragraph, in the view's pixels (the page has no margin), of one finger that
  // presses with control and shift held (modifiers 2 and 8), moves and lifts.
  const [at, to] = [{ x: 20, y: 24 }, { x: 30, y: 26 }];
  const finger = { id: 7, pressure: 0.5 };
  const steps = [
    { type: 'start', modifiers: 10, points: [{ state: 'pressed', ...at, ...finger }] },
    { type: 'move', points: [{ state: 'moved', ...to, ...finger }] },
    { type: 'end', points: [{ state: 'released', ...to, ...finger }] },
  ];
  for (const step of steps) {
    await session.result('InputInjection.injectTouchEvent', step, `injecting a touch ${step.type}`);
  }
  // What each listener heard: type, touches down, the changed touch's id, place and force, the
  // target, and whether control and shift were held.
  expectEqual(await session.until('touches', (value) => value.length >= 3, 'the page\'s touches'),
              [['touchstart', 1, 7, at.x, at.y, 0.5, 'target', true, true],
               ['touchmove', 1, 7, to.x, to.y, 0.5, 'target', false, false],
               ['touchend', 0, 7, to.x, to.y, 0.5, 'target', false, false]],
              'the touches the page heard');
  // Refused touches reach no listener.
  const refusals = [
    ['a touch of an unknown type', { type: 'sideways', points: [{ state: 'pressed', ...at }] }],
    ['a point of an unknown state', { type: 'start', points: [{ state: 'hovering', ...at }] }],
    ['points with and without ids',
     { type: 'start', points: [{ state: 'pressed', ...at }, { state: 'pressed', ...to, id: 1 }] }],
  ];
  for (const [what, params] of refusals) {
    await session.refused('InputInjection.injectTouchEvent', params, what);
  }
  expectEqual(await session.evaluate('touches.length'), 3, 'the touches heard after the refusals');
}

async function countsScenario(session) {
  await session.result('NodeTree.enable');
  const { root } = await session.result('NodeTree.getRootNode', { depth: -1 });
  let inTree = 0;
  findNode(root, () => {
    ++inTree;
    return false;
  });
  const before = await session.result('ObjectCounters.readCounters');
  expectEqual(Object.keys(before), ['documents', 'nodes', 'scriptListeners'], 'the counts\' keys');
  if (!(before.documents >= 1) || !(before.nodes >= inTree) || !(before.scriptListeners >= 3)) {
    fail(`the counts of a page of ${inTree} nodes with three listeners: ${show(before)}`);
  }
  // The page keeps 50 new nodes, a new document and a new listener.
  await session.evaluate('addNodes(50)');
  await session.evaluate('kept.push(document.implementation.createHTMLDocument("kept"))');
  await session.evaluate('document.body.addEventListener("click", () => {})');
  const after = await session.result('ObjectCounters.readCounters');
  if (!(after.nodes >= before.nodes + 50) || !(after.documents >= before.documents + 1) ||
      !(after.scriptListeners >= before.scriptListeners + 1)) {
    fail(`the counts after the page made 50 nodes, a document and a listener: ${show(before)}, ` +
         `then ${show(after)}`);
  }
}

const kScenarios = {
  tree: treeScenario,
  style: styleScenario,
  fetch: fetchScenario,
  pause: pauseScenario,
  console: consoleScenario,
  layers: layersScenario,
  touch: touchScenario,
  counts: countsScenario,
};

const [app, list] = process.argv.slice(2);
const names = (list ?? '').split(',').filter((name) => name !== '');
if (!app || names.length === 0 || !names.every((name) => name in kScenarios)) {
  console.error('usage: KILN_RUN_AS_SCRIPT=1 kiln drive.js APP_FOLDER SCENARIO[,SCENARIO...]');
  console.error(`scenarios: ${Object.keys(kScenarios).join(', ')}`);
  process.exit(2);
}

runInspected('inspection scenarios', app, async (kiln, ready) => {
  const session = new Session(await openPageSocket(kiln, ready.loaded));
  await session.result('Runtime.enable');
  const failures = [];
  for (const [index, name] of names.entries()) {
    console.error(`scenario ${name}: running`);
    try {
      await kScenarios[name](session, ready);
    } catch (error) {
      failures.push(`scenario ${name}: ${error.message}`);
      // A wait that timed out may still take the socket's next message: the rest cannot run.
      if (/^timed out /.test(error.message)) {
        const rest = names.slice(index + 1);
        if (rest.length > 0) failures.push(`not run after the time-out: ${rest.join(', ')}`);
        break;
      }
    }
  }
  session.client.destroy();
  await quitApp(kiln, ready.server);
  if (failures.length > 0) fail(failures.join('\n'));
});
