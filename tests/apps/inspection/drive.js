// Drives tests/apps/inspection from outside, as an inspection client would, in the script-runtime
// mode:
//
//   KILN_RUN_AS_SCRIPT=1 kiln tests/apps/inspection/drive.js tests/apps/inspection
//
// Starts the same kiln as an application with --inspection-port on a free loopback port and reads
// the address it prints, with its token, from standard error. Reads the target list under the
// token and finds the page view by its URL and title; checks each refusal of the server over real
// sockets; opens the page's socket, sets the page offline with the emulation command, asks the
// capability query, reads the page's tree (html with head and body), asks for the body's children,
// reads a styled paragraph's matched rules with ranges that cut their own texts out of its sheet,
// sees an insertion the page's script makes and the attribute it sets on the paragraph, searches,
// looks up, edits, hands to script and highlights the page's nodes, has a ping answered and a
// message in three frames taken whole; reads the frame tree with the document's source and follows
// a frame its edit adds; drops its socket, then closes the next
// one with the close handshake, and each time sees the page take a new client with a connection
// of its own that finds the domains as the last client left them; then lets the app load again:
// that load must fail as disconnected (-106), and the network log must show both loads.
// The client's pieces are tests/apps/inspection_client.js; every wait is bounded.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { isDeepStrictEqual } = require('util');
const {
  fail,
  show,
  bounded,
  rawRequest,
  get,
  OPCODE,
  WebSocketClient,
  call,
  callAlone,
  findNode,
  runInspected,
} = require('../inspection_client.js');

// The text a source range (lines and columns from 0, the end exclusive) covers, or null when the
// range is not one of `text`.
function cutRange(text, range) {
  if (range === undefined) return null;
  const lines = text.split('\n');
  const offset = (line, column) => {
    if (!(line < lines.length) || !(column <= lines[line].length)) return NaN;
    return lines.slice(0, line).reduce((sum, each) => sum + each.length + 1, 0) + column;
  };
  const start = offset(range.startLine, range.startColumn);
  const end = offset(range.endLine, range.endColumn);
  return start <= end ? text.slice(start, end) : null;
}

// Each refusal of the server, and that it answers nothing else.
async function checkRefusals(port, token, pagePath) {
  const host = `Host: 127.0.0.1:${port}\r\n`;
  const upgrade = 'Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n' +
      `Sec-WebSocket-Key: ${crypto.randomBytes(16).toString('base64')}\r\n`;
  const cases = [
    ['no token', `GET /targets HTTP/1.1\r\n${host}\r\n`, 404],
    ['a wrong token', `GET /${'0'.repeat(32)}/targets HTTP/1.1\r\n${host}\r\n`, 404],
    [
      'a foreign host', `GET /${token}/targets HTTP/1.1\r\nHost: attacker.test:${port}\r\n\r\n`, 403
    ],
    [
      'a foreign origin',
      `GET ${pagePath} HTTP/1.1\r\n${host}Origin: http://attacker.test\r\n${upgrade}\r\n`, 403
    ],
    ['another method', `POST /${token}/targets HTTP/1.1\r\n${host}Content-Length: 0\r\n\r\n`, 405],
    [
      'a head over 8 KiB',
      `GET /${token}/targets HTTP/1.1\r\n${host}X-Pad: ${'a'.repeat(8192)}\r\n\r\n`, 431
    ],
  ];
  for (const [what, request, status] of cases) {
    const answer = await rawRequest(port, request);
    if (!answer.startsWith(`HTTP/1.1 ${status} `)) {
      fail(`${what}: expected ${status}, got ${show(answer.slice(0, 200))}`);
    }
    const body = answer.slice(answer.indexOf('\r\n\r\n') + 4);
    if (answer.includes(token) || body.includes('[')) {
      fail(`${what}: the refusal answered more than its status: ${show(answer)}`);
    }
  }

  // Refusals on an open socket close it with their status.
  const socketCases = [
    ['a binary message', (ws) => ws.sendFrame(OPCODE.binary, Buffer.from('{}')), 1003],
    [
      'a message over 16 MiB',
      (ws) => ws.sendFrame(OPCODE.text, Buffer.alloc(16 * 1024 * 1024 + 1, 'x')), 1009
    ],
  ];
  for (const [what, send, status] of socketCases) {
    const { status: line, client } = await WebSocketClient.open(port, pagePath);
    if (!client) fail(`${what}: the upgrade was refused: ${line}`);
    send(client);
    const event = await client.next();
    if (event.type !== 'close' || event.code !== status) {
      fail(`${what}: expected a close with ${status}, got ${show(event)}`);
    }
    client.destroy();
  }
}

// The log is JSON lines: the constants first, then events with one start and one end of each
// request.
function checkNetworkLog(logPath, token) {
  const text = fs.readFileSync(logPath, 'utf8');
  if (text.includes(token)) fail('the network log holds the inspection token');
  const lines = text.split('\n').filter((line) => line !== '').map((line) => JSON.parse(line));
  if (lines.length === 0 || !('constants' in lines[0])) {
    fail('the network log does not open with its constants');
  }
  if (!lines[0].constants.clientInfo.command_line.includes('--network-log=')) {
    fail(`the constants lack the command line: ${show(lines[0])}`);
  }
  const requests = new Map();
  for (const event of lines.slice(1)) {
    if (event.type !== 'request') continue;
    if (!requests.has(event.source)) requests.set(event.source, []);
    requests.get(event.source).push(event.phase);
  }
  if (requests.size < 2) fail(`the log holds fewer than the two page loads: ${show(lines)}`);
  for (const [source, phases] of requests) {
    if (!isDeepStrictEqual(phases, ['start', 'end'])) {
      fail(`request ${source} logged ${show(phases)}`);
    }
  }
  const errors = lines.slice(1).filter((event) => event.type === 'error');
  if (!errors.some((event) => event.params.net_error === -106)) {
    fail(`the offline load left no error event: ${show(lines)}`);
  }
}

// The page's own session over its socket: emulation, the node tree, the styles, insertions.
async function inspectPage(client, port, pagePath) {
  // The target takes one client at a time.
  const second = await WebSocketClient.open(port, pagePath, { Host: `localhost:${port}` });
  if (!/^HTTP\/1\.1 409 /.test(second.status)) {
    fail(`a second client of the page was not refused: ${second.status}`);
  }
  let reply = await callAlone(client, 1, 'Network.emulateNetworkConditions', {
    offline: true,
    latency: 0,
    downloadThroughput: 0,
    uploadThroughput: 0,
  });
  if (!isDeepStrictEqual(reply, { id: 1, result: {} })) fail(`emulation reply: ${show(reply)}`);
  reply = await callAlone(client, 2, 'Network.canEmulateNetworkConditions');
  if (!isDeepStrictEqual(reply, { id: 2, result: { result: true } })) {
    fail(`capability reply: ${show(reply)}`);
  }
  // Everything else is the page's inspection session's to answer.
  reply = await callAlone(client, 3, 'Kiln.ping');
  if (reply.error?.code !== -32601) fail(`the page's session: ${show(reply)}`);
  reply = await callAlone(client, 4, 'NodeTree.enable');
  if (!isDeepStrictEqual(reply, { id: 4, result: {} })) {
    fail(`enabling the node tree: ${show(reply)}`);
  }
  reply = await callAlone(client, 5, 'NodeTree.getRootNode', { depth: 2 });
  const html = reply.result?.root?.children?.[0] ?? {};
  const names = (html.children ?? []).map((child) => child.localName);
  if (html.localName !== 'html' || !isDeepStrictEqual(names, ['head', 'body'])) {
    fail(`the page's tree: ${show(reply)}`);
  }
  // The whole tree holds the styled paragraph. A new tree discards the bindings of the last one
  // and binds its nodes anew, under ids that never repeat within the connection.
  let notifications;
  ({ reply } = await call(client, 6, 'NodeTree.getRootNode', { depth: -1 }));
  const isStyled = (node) => node.localName === 'p' && (node.attributes ?? []).includes('hi');
  const whole = reply.result?.root ?? {};
  if (findNode(whole, isStyled) === undefined) {
    fail(`no styled paragraph in the tree: ${show(reply)}`);
  }
  if (!(whole.nodeId > html.children[1].nodeId)) {
    fail(`the new tree reused ids: ${show(whole.nodeId)} after ${show(html.children[1].nodeId)}`);
  }
  // Two levels again: the body comes without its children. Asked for them, the agent sends them in
  // one set-children notification before its empty reply.
  ({ reply } = await call(client, 7, 'NodeTree.getRootNode', { depth: 2 }));
  const body = reply.result?.root?.children?.[0]?.children?.[1] ?? {};
  if (body.localName !== 'body' || body.children !== undefined || !(body.childNodeCount > 0)) {
    fail(`the body at depth 2: ${show(reply)}`);
  }
  ({ reply, notifications } = await call(client, 8, 'NodeTree.sendChildren', {
    nodeId: body.nodeId,
  }));
  if (!isDeepStrictEqual(reply, { id: 8, result: {} })) fail(`sending children: ${show(reply)}`);
  const sent = notifications.filter((message) => message.method === 'NodeTree.setChildren');
  const styled = sent[0]?.params?.nodes?.find(isStyled);
  if (sent.length !== 1 || sent[0].params.parentId !== body.nodeId || styled === undefined) {
    fail(`the body's children: ${show(notifications)}`);
  }
  // From here on the client knows the paragraph: the page's script setting its attribute is
  // reported, whichever command's reply the notification comes before.
  const seen = [];
  ({ reply, notifications } = await call(client, 9, 'Cascade.enable'));
  seen.push(...notifications);
  if (!isDeepStrictEqual(reply, { id: 9, result: {} })) {
    fail(`enabling the style domain: ${show(reply)}`);
  }
  ({ reply, notifications } =
       await call(client, 10, 'Cascade.collectNodeMatches', { nodeId: styled.nodeId }));
  seen.push(...notifications);
  // The page's one rule, matched by its one selector, with its declaration from the sheet.
  const matched = (reply.result?.matchedRules ??
                   []).filter((match) => match.rule?.selectorList?.text === 'p.hi');
  const rule = matched[0]?.rule;
  const declared = rule?.declaration?.properties ?? [];
  const color = declared.find((property) => property.name === 'color' && property.value === 'red');
  if (matched.length !== 1 || !isDeepStrictEqual(matched[0].matchingSelectors, [0]) ||
      color === undefined || typeof rule.sheetId !== 'string') {
    fail(`the paragraph's matched rules: ${show(reply)}`);
  }
  // The sheet was announced when the style domain was enabled: the style element's text, whose
  // header gives its length and owner. The rule's ranges are places in that text: each cuts out
  // the very text it describes.
  const sheetText = 'p.hi { color: red }';
  const header = seen.find((message) => message.method === 'Cascade.sheetAdded' &&
      message.params?.header?.sheetId === rule.sheetId)?.params.header;
  if (header?.origin !== 'regular' || header.length !== sheetText.length ||
      !Number.isInteger(header.ownerNode)) {
    fail(`the rule's sheet ${rule.sheetId} was not announced as the page's: ${show(seen)}`);
  }
  // (A property's range may take the white space after it up to the block's end.)
  const ranged = [
    ['the selector', rule.selectorList.selectors?.[0]?.range, 'p.hi', 'p.hi'],
    ['the declaration', rule.declaration.range, ' color: red ', ' color: red '],
    ['the property', color.range, 'color: red', 'color: red '],
  ];
  for (const [what, range, shortest, longest] of ranged) {
    const cut = cutRange(sheetText, range);
    if (cut !== shortest && cut !== longest) {
      fail(`${what}'s range ${show(range)} cuts ${show(cut)}, not ${show(shortest)}`);
    }
  }
  // Styles as layout and the cascade see them. A forced hover brings in the page's hover rule;
  // forcing nothing takes it out again.
  const styleCall = async (id, method, params) => {
    const answer = await call(client, id, method, params);
    seen.push(...answer.notifications);
    return answer.reply;
  };
  const colorOf = async (id) => {
    const listed = await styleCall(id, 'Cascade.listNodeComputedValues', { nodeId: styled.nodeId });
    return (listed.result?.computedValues ?? []).find((entry) => entry.name === 'color')?.value;
  };
  if ((await colorOf(30)) !== 'rgb(255, 0, 0)') fail('the paragraph is not red before forcing');
  reply = await styleCall(31, 'Cascade.setForcedStates',
                          { nodeId: styled.nodeId, forcedStates: ['hover'] });
  if (!isDeepStrictEqual(reply, { id: 31, result: {} })) fail(`forcing hover: ${show(reply)}`);
  const hovered = await colorOf(32);
  if (hovered !== 'rgb(0, 0, 255)') fail(`a forced hover left the colour ${hovered}`);
  await styleCall(33, 'Cascade.setForcedStates', { nodeId: styled.nodeId, forcedStates: [] });
  if ((await colorOf(34)) !== 'rgb(255, 0, 0)') fail('the hover stayed after forcing nothing');
  // The fonts of the paragraph's text: one or more families, the glyphs of "styled" among them.
  reply = await styleCall(35, 'Cascade.listNodeFontUsage', { nodeId: styled.nodeId });
  const fonts = reply.result?.fonts ?? [];
  const glyphs = fonts.reduce((sum, font) => sum + font.glyphCount, 0);
  if (fonts.length === 0 || glyphs < 'styled'.length ||
      !fonts.every((font) => typeof font.familyName === 'string')) {
    fail(`the paragraph's fonts: ${show(reply)}`);
  }
  // The layout snapshot: the paragraph with its box and its colour among the shared value sets.
  reply = await styleCall(36, 'Cascade.captureLayoutSnapshot', { propertyNames: ['color'] });
  const entry = (reply.result?.layoutEntries ?? []).find((e) => e.nodeId === styled.nodeId);
  const shared = reply.result?.computedStyles?.[entry?.styleIndex]?.values ?? [];
  if (!(entry?.boundingBox?.width > 0) ||
      !isDeepStrictEqual(shared, [{ name: 'color', value: 'rgb(255, 0, 0)' }])) {
    fail(`the layout snapshot: ${show(reply)}`);
  }
  // Rule use: the paragraph's rule is reported once, then not again; after stopping, taking fails.
  reply = await styleCall(37, 'Cascade.startRuleUsageTracking');
  if (!isDeepStrictEqual(reply, { id: 37, result: {} })) fail(`starting rule use: ${show(reply)}`);
  const usedRule = (taken) => (taken.result?.usageSinceLastTake ?? []).filter(
      (usage) => usage.sheetId === rule.sheetId && usage.used);
  reply = await styleCall(38, 'Cascade.takeRuleUsage');
  if (usedRule(reply).length !== 1) fail(`the rules in use: ${show(reply)}`);
  reply = await styleCall(39, 'Cascade.takeRuleUsage');
  if (usedRule(reply).length !== 0) fail(`a rule was reported twice: ${show(reply)}`);
  reply = await styleCall(40, 'Cascade.stopRuleUsageTracking');
  if (reply.result === undefined) fail(`stopping rule use: ${show(reply)}`);
  reply = await styleCall(41, 'Cascade.takeRuleUsage');
  if (reply.error?.code !== -32000) fail(`taking after the stop: ${show(reply)}`);
  // Setting the rule's declarations through the style domain changes the live rule and the
  // sheet's text; the node-tree domain's undo takes the edit back. (The paragraph's computed
  // colour does not follow a rule's declarations changed in place yet.)
  reply = await styleCall(42, 'Cascade.editDeclarationTexts', {
    edits: [{ sheetId: rule.sheetId, range: rule.declaration.range, text: ' color: green ' }],
  });
  const editedStyle = reply.result?.declarations?.[0]?.properties ?? [];
  if (!editedStyle.some((property) => property.name === 'color' && property.value === 'green')) {
    fail(`setting the rule's declarations: ${show(reply)}`);
  }
  const textOf = async (id) =>
    (await styleCall(id, 'Cascade.readSheetText', { sheetId: rule.sheetId })).result?.text;
  const editedText = await textOf(44);
  if (editedText !== 'p.hi { color: green }') fail(`after the edit the sheet reads ${show(editedText)}`);
  reply = await styleCall(45, 'NodeTree.undoEdit');
  if (!isDeepStrictEqual(reply, { id: 45, result: {} })) fail(`undoing the style edit: ${show(reply)}`);
  const undoneText = await textOf(47);
  const undoneColor = await colorOf(46);
  if (undoneColor !== 'rgb(255, 0, 0)' || undoneText !== sheetText) {
    fail(`after the undo the paragraph is ${undoneColor} and the sheet reads ${show(undoneText)}`);
  }
  // A rule added at the end of the sheet applies and its undo takes its text out again; a value
  // set for the paragraph rewrites the declaration that decides it; the frame's editing sheet,
  // which the page's scripts never see, takes a rule of the tool's own that wins over the page's.
  const end = { startLine: 0, startColumn: sheetText.length, endLine: 0,
                endColumn: sheetText.length };
  reply = await styleCall(48, 'Cascade.insertRule',
                          { sheetId: rule.sheetId, ruleText: ' p.hi { color: blue }', location: end });
  if (reply.result?.rule?.selectorList?.text !== 'p.hi') fail(`adding a rule: ${show(reply)}`);
  if ((await colorOf(49)) !== 'rgb(0, 0, 255)') fail('the added rule does not apply');
  await styleCall(50, 'NodeTree.undoEdit');
  if ((await textOf(51)) !== sheetText || (await colorOf(52)) !== 'rgb(255, 0, 0)') {
    fail('the added rule was not taken out');
  }
  reply = await styleCall(53, 'Cascade.setNodePropertyValue',
                          { nodeId: styled.nodeId, propertyName: 'color', value: 'green' });
  const overridden = await textOf(54);
  if (!isDeepStrictEqual(reply, { id: 53, result: {} }) || overridden !== 'p.hi { color: green; }' ||
      (await colorOf(55)) !== 'rgb(0, 128, 0)') {
    fail(`setting the paragraph's colour: ${show(reply)}, the sheet reads ${show(overridden)}`);
  }
  await styleCall(56, 'NodeTree.undoEdit');
  reply = await styleCall(57, 'Cascade.getFrameEditingSheet', { frameId: header.frameId });
  const editingSheet = reply.result?.sheetId;
  reply = await styleCall(58, 'Cascade.insertRule', {
    sheetId: editingSheet, ruleText: 'p.hi { color: rgb(1, 2, 3) }',
    location: { startLine: 0, startColumn: 0, endLine: 0, endColumn: 0 },
  });
  if (reply.result?.rule?.origin !== 'inspection' || (await colorOf(59)) !== 'rgb(1, 2, 3)') {
    fail(`a rule of the editing sheet: ${show(reply)}`);
  }
  await styleCall(60, 'NodeTree.undoEdit');
  if ((await colorOf(61)) !== 'rgb(255, 0, 0)') fail('the editing sheet\'s rule was not undone');
  // The page's script inserts into the body, which the client was sent, and sets the paragraph's
  // attribute: notifications of both follow.
  const isInsertion = (message) => message.method === 'NodeTree.childInserted' &&
      message.params?.parentNodeId === body.nodeId;
  const isTick = (message) => message.method === 'NodeTree.attributeChanged' &&
      message.params?.nodeId === styled.nodeId && message.params?.name === 'data-tick' &&
      /^[0-9]+$/.test(message.params?.value);
  for (let i = 0; i < 100 && !(seen.some(isInsertion) && seen.some(isTick)); ++i) {
    seen.push(await client.nextJson());
  }
  if (!seen.some(isInsertion)) fail(`no insertion was reported: ${show(seen)}`);
  if (!seen.some(isTick)) fail(`no attribute change was reported: ${show(seen)}`);
  // Replacing the paragraph by markup is one undoable edit: the tree then holds the new text, and
  // undoing the edit brings the old paragraph back.
  const hasText = (text) => (node) => node.nodeType === 3 && node.nodeValue === text;
  ({ reply } = await call(client, 13, 'NodeTree.replaceWithMarkup', {
    nodeId: styled.nodeId,
    markup: '<p class="hi">swapped</p>',
  }));
  if (!isDeepStrictEqual(reply, { id: 13, result: {} })) fail(`replacing by markup: ${show(reply)}`);
  ({ reply } = await call(client, 14, 'NodeTree.getRootNode', { depth: -1 }));
  let tree = reply.result?.root ?? {};
  if (findNode(tree, hasText('swapped')) === undefined || findNode(tree, hasText('styled'))) {
    fail(`the tree after the replacement: ${show(reply)}`);
  }
  ({ reply } = await call(client, 15, 'NodeTree.undoEdit'));
  if (!isDeepStrictEqual(reply, { id: 15, result: {} })) fail(`undoing the edit: ${show(reply)}`);
  ({ reply } = await call(client, 16, 'NodeTree.getRootNode', { depth: -1 }));
  tree = reply.result?.root ?? {};
  if (findNode(tree, hasText('styled')) === undefined || findNode(tree, hasText('swapped'))) {
    fail(`the tree after the undo: ${show(reply)}`);
  }
  // The paragraph's box model (under the id of the tree read last): four quads of whole-pixel
  // points, the border box as wide as the paragraph, the margin box around it.
  const restored = findNode(tree, isStyled) ?? {};
  ({ reply } = await call(client, 17, 'NodeTree.getBoxGeometry', { nodeId: restored.nodeId }));
  const model = reply.result?.model ?? {};
  const quads = [model.content, model.padding, model.border, model.margin];
  if (!quads.every((quad) => quad?.length === 8 && quad.every(Number.isInteger)) ||
      model.border[2] - model.border[0] !== model.width || !(model.width > 0) ||
      !(model.margin[1] <= model.border[1])) {
    fail(`the paragraph's box model: ${show(reply)}`);
  }
  // The paragraph's highlight: its four named box paths, only the content path outlined (the
  // default colours all have alpha 0), and the element's tag and size.
  ({ reply } = await call(client, 18, 'NodeTree.getHighlightDescription',
                          { nodeId: restored.nodeId }));
  const description = reply.result?.description ?? {};
  const paths = description.paths ?? [];
  const info = description.elementInfo ?? {};
  if (paths.map((path) => path.name).join() !== 'content,padding,border,margin' ||
      paths.map((path) => 'outlineColor' in path).join() !== 'true,false,false,false' ||
      JSON.stringify(paths[2]?.path) !==
          JSON.stringify(['M', model.border[0], model.border[1], 'L', model.border[2],
                          model.border[3], 'L', model.border[4], model.border[5], 'L',
                          model.border[6], model.border[7], 'Z']) ||
      info.tagName !== 'p' || info.nodeWidth !== String(model.width)) {
    fail(`the paragraph's highlight: ${show(reply)}`);
  }
  // The float's box model carries its shape: the inset rectangle inside its border quad, the
  // margin shape around it, and their bounds; its highlight shows both ahead of the boxes.
  const shaped = findNode(tree, (node) => (node.attributes ?? []).includes('shaped')) ?? {};
  ({ reply } = await call(client, 19, 'NodeTree.getBoxGeometry', { nodeId: shaped.nodeId }));
  const outside = reply.result?.model?.shapeOutside ?? {};
  const border = reply.result?.model?.border ?? [];
  if (JSON.stringify(outside.shape) !==
          JSON.stringify(['M', border[0] + 5, border[1] + 5, 'L', border[2] - 5, border[3] + 5,
                          'L', border[4] - 5, border[5] - 5, 'L', border[6] + 5, border[7] - 5,
                          'L', border[0] + 5, border[1] + 5, 'Z']) ||
      !outside.marginShape?.includes('C') || outside.bounds?.[0] !== border[0] + 2 ||
      outside.bounds?.length !== 8) {
    fail(`the float's shape outside: ${show(reply)}`);
  }
  ({ reply } = await call(client, 20, 'NodeTree.getHighlightDescription',
                          { nodeId: shaped.nodeId }));
  const shapedPaths = reply.result?.description?.paths ?? [];
  if (shapedPaths.length !== 6 ||
      JSON.stringify(shapedPaths[0].path) !== JSON.stringify(outside.shape) ||
      shapedPaths[2].name !== 'content') {
    fail(`the float's highlight: ${show(reply)}`);
  }
  await editSearchAndHighlight(client, tree, restored, shaped, model);
  // Control frames go between the messages: a ping is answered with its own bytes.
  await client.ping('kiln inspection');
  // A message far over a megabyte, sent in three frames, is under the cap and reaches the page
  // whole.
  const pad = 'x'.repeat(3 * 1024 * 1024);
  ({ reply } = await call(client, 12, 'NodeTree.getRootNode', { pad }, 3));
  if (reply.id !== 12) fail(`the large message: ${show(reply)}`);
}

// The frame tree of the page: its one frame with the document it loaded, that document's source
// as the response brought it, a search of it; then a frame the client's edit adds: the page
// reports it with its parent and no script stack (no script made it), and its commit.
async function inspectFrames(client, pageUrl) {
  let { reply } = await call(client, 30, 'FrameTree.enable');
  if (!isDeepStrictEqual(reply, { id: 30, result: {} })) fail(`frame tree enable: ${show(reply)}`);
  ({ reply } = await call(client, 31, 'FrameTree.getFrameResourceTree'));
  const root = reply.result?.tree?.frame ?? {};
  const documentRecord = (reply.result?.tree?.resources ?? [])[0] ?? {};
  if (root.url !== pageUrl || root.mimeType !== 'text/html' || root.parentId !== undefined ||
      !/^[0-9]+\.[0-9]+$/.test(root.loaderId ?? '') || !/^[0-9]+\.[0-9]+$/.test(root.id ?? '') ||
      documentRecord.url !== pageUrl || documentRecord.type !== 'document' ||
      !(documentRecord.contentSize > 0) || reply.result.tree.childFrames !== undefined) {
    fail(`the frame tree: ${show(reply)}`);
  }
  ({ reply } = await call(client, 32, 'FrameTree.readResourceText',
                          { frameId: root.id, url: pageUrl }));
  if (reply.result?.base64Encoded !== false ||
      !reply.result.text.startsWith('<title>/first</title><style>p.hi { color: red }') ||
      reply.result.text.length !== documentRecord.contentSize) {
    fail(`the document's source: ${show(reply)}`);
  }
  ({ reply } = await call(client, 33, 'FrameTree.searchResourceText',
                          { frameId: root.id, url: pageUrl, query: 'P.HI' }));
  const matches = reply.result?.outcome ?? [];
  if (matches.length !== 1 || matches[0].lineNumber !== 0) fail(`the search: ${show(reply)}`);
  ({ reply } = await call(client, 34, 'FrameTree.readResourceText',
                          { frameId: root.id, url: `${pageUrl}/none` }));
  if (reply.error?.code !== -32000) fail(`a resource the frame lacks: ${show(reply)}`);

  ({ reply } = await call(client, 35, 'NodeTree.getRootNode', { depth: -1 }));
  const shaped = findNode(reply.result?.root ?? {},
                          (node) => (node.attributes ?? []).includes('shaped')) ?? {};
  const seen = [];
  let called;
  ({ reply, notifications: called } = await call(client, 36, 'NodeTree.replaceWithMarkup', {
    nodeId: shaped.nodeId,
    markup: '<iframe name="inner" srcdoc="<b>inside</b>"></iframe>',
  }));
  seen.push(...called);
  if (!isDeepStrictEqual(reply, { id: 36, result: {} })) fail(`adding a frame: ${show(reply)}`);
  const isAdded = (message) => message.method === 'FrameTree.frameAdded' &&
      message.params?.parentFrameId === root.id && message.params?.stack === undefined;
  const isCommitted = (message) => message.method === 'FrameTree.frameCommitted' &&
      message.params?.frame?.parentId === root.id && message.params?.frame?.name === 'inner';
  for (let i = 0; i < 200 && !(seen.some(isAdded) && seen.some(isCommitted)); ++i) {
    seen.push(await bounded(client.nextJson(), 'the new frame\'s notifications'));
  }
  const framed = seen.filter((message) => message.method?.startsWith('FrameTree.'));
  if (!seen.some(isAdded) || !seen.some(isCommitted)) fail(`the new frame: ${show(framed)}`);
  ({ reply } = await call(client, 37, 'FrameTree.getFrameResourceTree'));
  const children = reply.result?.tree?.childFrames ?? [];
  if (children.length !== 1 || children[0].frame?.name !== 'inner' ||
      children[0].frame?.id !== seen.find(isAdded).params.frameId) {
    fail(`the frame tree with the new frame: ${show(reply)}`);
  }
}

// The tree read last holds the styled paragraph (`restored`, whose box model is `model`) and the
// float (`shaped`). Edits, searches, lookups and highlights on them, each answered by the page.
async function editSearchAndHighlight(client, tree, restored, shaped, model) {
  const ok = (reply, what) => {
    if (reply.error !== undefined) fail(`${what}: ${show(reply)}`);
    return reply.result;
  };
  const refused = (reply, what, code = -32000) => {
    if (reply.error?.code !== code) fail(`${what} was not refused: ${show(reply)}`);
  };
  const html = tree.children?.find((node) => node.localName === 'html') ?? {};
  const body = html.children?.find((node) => node.localName === 'body') ?? {};
  const text = findNode(restored, (node) => node.nodeType === 3) ?? {};
  // Searches: the paragraph by its exact class value, its text by a word in it, and the
  // paragraph again through a selector and a path expression; matches come back under the ids
  // the client holds.
  const searches = [
    ['"hi"', restored.nodeId],
    ['styled', text.nodeId],
    ['p[class]', restored.nodeId],
    ["//p[@class='hi']", restored.nodeId],
  ];
  let id = 40;
  for (const [query, expected] of searches) {
    const found = ok((await call(client, ++id, 'NodeTree.startSearch', { query })).reply,
                     `searching ${query}`);
    if (found.resultCount !== 1 || typeof found.searchId !== 'string') {
      fail(`the search for ${query}: ${show(found)}`);
    }
    const matches = ok((await call(client, ++id, 'NodeTree.getSearchMatches',
                                   { searchId: found.searchId, fromIndex: 0, toIndex: 1 })).reply,
                       `the matches of ${query}`);
    if (!isDeepStrictEqual(matches.nodeIds, [expected])) {
      fail(`the matches of ${query}: ${show(matches)}, not ${expected}`);
    }
    refused((await call(client, ++id, 'NodeTree.getSearchMatches',
                        { searchId: found.searchId, fromIndex: 0, toIndex: 2 })).reply,
            `a range past the matches of ${query}`);
    ok((await call(client, ++id, 'NodeTree.dropSearch', { searchId: found.searchId })).reply,
       `dropping ${query}`);
  }
  // Lookups: by selector, by path, at a point inside the paragraph, and its layout boundary,
  // which climbs to the document element.
  let reply = ok((await call(client, ++id, 'NodeTree.findAllBySelector',
                             { nodeId: tree.nodeId, selector: 'p.hi' })).reply, 'the selector');
  if (!isDeepStrictEqual(reply.nodeIds, [restored.nodeId])) fail(`the selector: ${show(reply)}`);
  reply = ok((await call(client, ++id, 'NodeTree.nodeForPath', { path: '0,HTML,1,BODY' })).reply,
             'the path');
  if (reply.nodeId !== body.nodeId) fail(`the path to the body: ${show(reply)}`);
  reply = ok((await call(client, ++id, 'NodeTree.nodeAtPoint',
                         { x: model.content[0] + 1, y: model.content[1] + 1 })).reply, 'the point');
  if (reply.nodeId !== restored.nodeId) fail(`the node at the paragraph's text: ${show(reply)}`);
  reply = ok((await call(client, ++id, 'NodeTree.findLayoutBoundary',
                         { nodeId: restored.nodeId })).reply, 'the layout boundary');
  if (reply.nodeId !== html.nodeId) fail(`the paragraph's layout boundary: ${show(reply)}`);

  // Edits: an attribute the markup then shows; a node cannot move into its own descendant; a
  // renamed float is reported in place with its new name, and undoing back to the checkpoint
  // before it brings the div back, leaving the attribute.
  ok((await call(client, ++id, 'NodeTree.setAttribute',
                 { nodeId: restored.nodeId, name: 'data-seen', value: 'yes' })).reply,
     'setting an attribute');
  reply = ok((await call(client, ++id, 'NodeTree.getMarkup', { nodeId: restored.nodeId })).reply,
             'the markup');
  if (!/^<p [^>]*class="hi"[^>]* data-seen="yes">styled<\/p>$/.test(reply.markup ?? '')) {
    fail(`the paragraph's markup: ${show(reply)}`);
  }
  refused((await call(client, ++id, 'NodeTree.moveNodeInto',
                      { nodeId: body.nodeId, targetNodeId: restored.nodeId })).reply,
          'moving the body into the paragraph');
  ok((await call(client, ++id, 'NodeTree.markEditCheckpoint')).reply, 'the checkpoint');
  let notifications;
  ({ reply, notifications } =
       await call(client, ++id, 'NodeTree.renameElement', { nodeId: shaped.nodeId, name: 'aside' }));
  const renamedId = ok(reply, 'renaming the float').nodeId;
  const inserted = notifications.find((message) => message.method === 'NodeTree.childInserted' &&
      message.params?.node?.nodeId === renamedId);
  if (inserted?.params.node.localName !== 'aside' || renamedId === shaped.nodeId) {
    fail(`the renamed float: ${show(reply)} after ${show(notifications)}`);
  }
  ok((await call(client, ++id, 'NodeTree.undoEdit')).reply, 'undoing the rename');
  ({ reply } = await call(client, ++id, 'NodeTree.getRootNode', { depth: -1 }));
  const after = reply.result?.root ?? {};
  const isShaped = (node) => (node.attributes ?? []).includes('shaped');
  const seen = findNode(after, (node) => (node.attributes ?? []).includes('data-seen'));
  if (findNode(after, isShaped)?.localName !== 'div' || seen?.localName !== 'p') {
    fail(`the tree after undoing the rename: ${show(reply)}`);
  }

  // The paragraph given to script comes back as the same node, and it can be marked inspected.
  const paragraph = seen.nodeId;
  reply = ok((await call(client, ++id, 'NodeTree.scriptObjectForNode',
                         { nodeId: paragraph, objectGroup: 'drive' })).reply, 'the script object');
  const objectId = reply.object?.objectId;
  if (typeof objectId !== 'string' || typeof reply.object.className !== 'string') {
    fail(`the paragraph's script object: ${show(reply)}`);
  }
  reply = ok((await call(client, ++id, 'NodeTree.nodeForScriptObject', { objectId })).reply,
             'the node of the script object');
  if (reply.nodeId !== paragraph) fail(`the script object's node: ${show(reply)}`);
  ok((await call(client, ++id, 'NodeTree.markInspectedNode', { nodeId: paragraph })).reply,
     'marking the paragraph inspected');

  // Highlights: each is read and checked here (tests/apps/inspection_pick reads them drawn).
  const config = { showInfo: true, contentColor: { r: 10, g: 20, b: 30, a: 0.5 } };
  ok((await call(client, ++id, 'NodeTree.highlightNodeArea',
                 { highlightConfig: config, nodeId: paragraph })).reply, 'highlighting a node');
  // (The description is a required parameter.)
  refused((await call(client, ++id, 'NodeTree.highlightNodeArea', { nodeId: paragraph })).reply,
          'a node highlight without a description', -32602);
  refused((await call(client, ++id, 'NodeTree.highlightQuadrilateral',
                      { quad: [1, 2, 3, 4, 5, 6, 7] })).reply, 'a quadrilateral of 7 numbers');
  ok((await call(client, ++id, 'NodeTree.highlightQuadrilateral',
                 { quad: [1, 2, 3, 4, 5, 6, 7, 8] })).reply, 'a quadrilateral');
  ok((await call(client, ++id, 'NodeTree.highlightRectangle',
                 { x: 1, y: 2, width: 3, height: 4 })).reply, 'a rectangle');
  ok((await call(client, ++id, 'NodeTree.highlightFrameOwner', { frameId: 'no.such' })).reply,
     'the owner of no frame');
  ok((await call(client, ++id, 'NodeTree.setPickMode',
                 { mode: 'pick', highlightConfig: config })).reply, 'picking');
  refused((await call(client, ++id, 'NodeTree.setPickMode', { mode: 'sideways' })).reply,
          'an unknown pick mode');
  ok((await call(client, ++id, 'NodeTree.setPickMode', { mode: 'off' })).reply, 'picking off');
  ok((await call(client, ++id, 'NodeTree.clearHighlight')).reply, 'clearing');
}

// Opens the page's socket once more; the target must take the client, with a connection of its
// own: node ids start again from 1 (within one connection they never repeat). The domains are as
// the last client left them: the style domain it enabled can be disabled at once.
async function reopen(port, pagePath, after) {
  const { status, client } = await WebSocketClient.open(port, pagePath);
  if (!client) fail(`the page refused a client after ${after}: ${status}`);
  const restored = await call(client, 3, 'Cascade.disable');
  if (!isDeepStrictEqual(restored.reply, { id: 3, result: {} })) {
    fail(`the session after ${after} did not keep the style domain on: ${show(restored.reply)}`);
  }
  const enabled = await call(client, 1, 'NodeTree.enable');
  const { reply } = await call(client, 2, 'NodeTree.getRootNode', { depth: 1 });
  if (enabled.reply.result === undefined || reply.result?.root?.nodeId !== 1) {
    fail(`the session after ${after} is not a new one: ${show(reply)}`);
  }
  return client;
}

async function drive(kiln, appPort) {
  const address = await bounded(kiln.address, 'the inspection server\'s address');
  const found = /^http:\/\/127\.0\.0\.1:(\d+)\/([0-9a-f]{32})\/$/.exec(address);
  if (!found || Number(found[1]) !== kiln.port) {
    fail(`the printed address is not the server's: ${address}`);
  }
  const token = found[2];
  const { port } = kiln;

  const targets = await get(port, `/${token}/targets`);
  if (targets.status !== 200) fail(`the target list answered ${targets.status}`);
  const list = JSON.parse(targets.body);
  const pageUrl = `http://127.0.0.1:${appPort}/first`;
  const pages = list.filter((target) => target.url === pageUrl);
  if (pages.length !== 1 || pages[0].title !== '/first' || pages[0].kind !== 'page') {
    fail(`the target list does not name the page view: ${show(list)}`);
  }
  const socketAddress = pages[0].socket;
  const origin = `ws://127.0.0.1:${port}`;
  if (socketAddress !== `${origin}/${token}/page/${pages[0].id}`) {
    fail(`the target's socket is not under the token: ${socketAddress}`);
  }
  const pagePath = socketAddress.slice(origin.length);

  await checkRefusals(port, token, pagePath);

  const { status, client } =
      await WebSocketClient.open(port, pagePath, { Origin: `http://127.0.0.1:${port}` });
  if (!client) fail(`the page's socket was refused: ${status}`);
  await inspectPage(client, port, pagePath);
  await inspectFrames(client, pageUrl);

  // Dropping the socket ends its session: the page takes a new client.
  client.destroy();
  const again = await reopen(port, pagePath, 'the first went');
  const { reply } = await call(again, 4, 'Cascade.enable');
  if (!isDeepStrictEqual(reply, { id: 4, result: {} })) fail(`the second session: ${show(reply)}`);
  // So does the close handshake, which the server answers with the same code.
  const closed = await again.close(1000);
  if (closed.code !== 1000) fail(`the server's close: ${show(closed)}`);
  (await reopen(port, pagePath, 'the close handshake')).destroy();

  // The app's own server is not the page's network: /go reaches it, and the page loads again.
  const go = await get(appPort, '/go');
  if (go.status !== 200) fail(`the app's /go answered ${go.status}`);
  const ended = await bounded(kiln.exited, 'kiln to end after the second load', 45000);
  await bounded(kiln.closed, 'kiln\'s output to end');
  const rest = [];
  for (let line; (line = await kiln.nextLine()) !== null;) rest.push(JSON.parse(line));
  if (!isDeepStrictEqual(rest, [{ second: ['failed', -106] }]) || ended.code !== 0) {
    fail(`second load: ${show(rest)} (exit ${ended.code}, signal ${ended.signal})`);
  }
  if (kiln.err.split(token).length - 1 !== 1) {
    fail('the token shows on standard error beyond the address line');
  }
  return token;
}

const app = process.argv[2];
if (!app) {
  console.error('usage: KILN_RUN_AS_SCRIPT=1 kiln drive.js APP_FOLDER');
  process.exit(2);
}
const logDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kiln-network-log-'));
const logPath = path.join(logDir, 'network.jsonl');
// The app prints its first record once the page view has loaded.
runInspected('inspection test', app, async (kiln, ready) => {
  if (!isDeepStrictEqual(ready.first, ['finished'])) {
    fail(`the first load did not finish: ${show(ready)}`);
  }
  const token = await drive(kiln, ready.server);
  checkNetworkLog(logPath, token);
}, {
  extraArgs: [`--network-log=${logPath}`],
  cleanUp: () => fs.rmSync(logDir, { recursive: true, force: true }),
});
