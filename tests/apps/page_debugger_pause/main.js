// A tool on the view's inspector connection debugs a page's scripts in a real page process. The
// page's timer runs work(), which stops at its debugger statement: the tool reads a local of the
// paused frame and the page's tick counter twice, 150 ms apart (no timer of the page runs while it
// is paused), steps one line, and resumes; the page's script then finishes and posts its result.
// Then the tool sets a node-removal breakpoint on an element: the page's script that removes it
// stops with the engine-event reason and details naming the breakpoint, and finishes on resume.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = `<html><head><title>pause</title></head><body><p id="doomed">bye</p><script>
let ticks = 0;
setInterval(() => { ticks += 1; }, 5);
function work(n) {
  const local = n * 3;
  debugger;
  const after = local + 1;
  return after;
}
window.start = () => setTimeout(() => pageChannel.post('finished', work(14)), 0);
window.removeLater = () => setTimeout(() => {
  document.getElementById('doomed').remove();
  pageChannel.post('removed', document.getElementById('doomed') === null);
}, 0);
pageChannel.post('loaded');
</script></body></html>`;

const TIMEOUT_MS = 30000;
let connection;
let nextId = 1;
const waiters = [];

const fail = (message) => {
  print({ failed: message });
  app.exit(1);
};
const timer = setTimeout(() => fail('timed out'), TIMEOUT_MS);

const send = (method, params = {}) => new Promise((resolve) => {
  connection.send(method, params, (error, result) => resolve({ error, result }));
});
// The callback's error is an empty object for a command that succeeded.
// Resolves with the params of the next notification named `method`.
const next = (method) => new Promise((resolve) => waiters.push({ method, resolve }));
const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const pageEvent = (view, name) => new Promise((resolve) => view.once(name, (event, ...values) => resolve(values)));

const onFrame = async (frameId, expression) => {
  const { error, result } =
      await send('Debugger.evaluateOnCallFrame', { callFrameId: frameId, expression });
  if (error && error.message) return 'error: ' + error.message;
  return result.result.value;
};

const debugStatement = async (view) => {
  const paused = next('Debugger.paused');
  const finished = pageEvent(view, 'finished');
  await send('Runtime.evaluate', { expression: 'start()' });
  const first = await paused;
  const top = first.callFrames[0];
  const record = { reason: first.reason, function: top.functionName };
  record.local = await onFrame(top.callFrameId, 'local');
  const ticksBefore = await onFrame(top.callFrameId, 'ticks');
  await delay(150);
  record.ticksStill = (await onFrame(top.callFrameId, 'ticks')) === ticksBefore;
  const stepped = next('Debugger.paused');
  await send('Debugger.stepOver');
  const second = await stepped;
  record.steppedLines = second.callFrames[0].location.lineNumber - top.location.lineNumber;
  record.localAfterStep = await onFrame(second.callFrames[0].callFrameId, 'local + 0');
  const resumed = next('Debugger.resumed');
  await send('Debugger.resume');
  await resumed;
  record.finished = (await finished)[0];
  print({ debuggerStatement: record });
};

const nodeRemoval = async (view) => {
  const { result: rootReply } = await send('NodeTree.getRootNode', { depth: -1 });
  const { result: found } = await send('NodeTree.findFirstBySelector',
                                       { nodeId: rootReply.root.nodeId, selector: '#doomed' });
  const set = await send('DomBreakpoint.setNodeBreakpoint',
                         { nodeId: found.nodeId, type: 'nodeRemoval' });
  const record = { set: set.error && set.error.message ? set.error.message : 'ok' };
  const paused = next('Debugger.paused');
  const removed = pageEvent(view, 'removed');
  await send('Runtime.evaluate', { expression: 'removeLater()' });
  const stop = await paused;
  record.reason = stop.reason;
  record.type = stop.data && stop.data.type;
  record.nodeNamed = stop.data && stop.data.nodeId === found.nodeId;
  record.stillThere = await onFrame(stop.callFrames[0].callFrameId,
                                    "document.getElementById('doomed') !== null");
  await send('Debugger.resume');
  record.removed = (await removed)[0];
  print({ nodeRemoval: record });
};

app.on('ready', () => {
  const view = create({});
  view.once('loaded', async () => {
    connection = view.inspector;
    connection.on('notification', (event, method, params) => {
      const index = waiters.findIndex((waiter) => waiter.method === method);
      if (index < 0) return;
      const [waiter] = waiters.splice(index, 1);
      waiter.resolve(params);
    });
    connection.connect();
    try {
      await send('Runtime.enable');
      await send('Debugger.enable');
      await send('NodeTree.enable');
      await debugStatement(view);
      await nodeRemoval(view);
    } catch (error) {
      fail(String(error && error.stack || error));
      return;
    }
    clearTimeout(timer);
    connection.disconnect();
    app.quit();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
