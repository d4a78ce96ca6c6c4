// Drives tests/apps/inspection_workers from outside, as an inspection client would, in the
// script-runtime mode:
//
//   KILN_RUN_AS_SCRIPT=1 kiln drive.js tests/apps/inspection_workers
//
// Starts the app with --inspection-port on a free loopback port, opens the page's socket (the
// WebSocket client of tests/apps/inspection/drive.js) and turns auto-connect to the page's
// workers on; then has the page start a worker, twice. Each worker must be reported as a session
// with its script's URL, not held; a script-engine evaluation sent to that session must be
// answered by the worker's own thread (its global's value, and no document there), wrapped in the
// session's messages; an error the worker throws must reach both the page (its error event) and
// the session (as the script engine's exception notice). The first worker closes itself, the
// second is terminated from the page: either way its session closes and then refuses messages.
// Every wait is bounded.
'use strict';
const http = require('http');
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
  ok,
} = require('../inspection_client.js');

const RUN_LIMIT_MS = 50000;

// The first message (of `early`, then from the socket) that passes `test`.
async function nextMatching(client, early, test, what) {
  for (const message of early) {
    if (test(message)) return message;
  }
  const wait = async () => {
    for (;;) {
      const message = await client.nextJson();
      if (test(message)) return message;
    }
  };
  return bounded(wait(), what);
}

// The worker session's own message answering `id`, from the session's relayed messages.
function workerReply(id) {
  return (message) => {
    if (message.method !== 'ChildContext.messageReceived') return false;
    try {
      return JSON.parse(message.params.text).id === id;
    } catch {
      return false;
    }
  };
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

  ok(await call(client, 1, 'ChildContext.setEnabled', { enabled: true, holdNewChildren: false }),
     'turning auto-connect on');
  let id = 1;
  let workerId = 100;
  // How each started worker ends.
  const endings = [
    { how: 'closing itself', expression: 'worker.postMessage("close")' },
    { how: 'terminated', expression: 'worker.terminate()' },
  ];
  for (const ending of endings) {
    const started = await call(client, ++id, 'Runtime.evaluate',
                               { expression: 'start()', awaitPromise: true, returnByValue: true });
    if (ok(started, 'starting the worker').result?.value !== 'ready') {
      fail(`the worker did not start: ${show(started.reply)}`);
    }
    const attached = await nextMatching(client, started.notifications,
                                        (message) => message.method === 'ChildContext.attached',
                                        'the worker\'s session');
    const { descriptor: child, held } = attached.params;
    const workerUrl = `http://127.0.0.1:${ready.server}/worker.js`;
    if (!child || child.url !== workerUrl || child.title !== workerUrl || held !== false) {
      fail(`the worker's session: ${show(attached)}`);
    }
    // Sends a command to the worker's session; gives the session's own answer, and the messages
    // that came meanwhile.
    const sendToWorker = async (method, params, what) => {
      const text = JSON.stringify({ id: ++workerId, method, params });
      const sent = await call(client, ++id, 'ChildContext.sendMessage',
                              { childId: child.childId, text });
      ok(sent, `sending ${what} to the worker`);
      const relayed = await nextMatching(client, sent.notifications, workerReply(workerId),
                                         `the worker's answer to ${what}`);
      if (relayed.params.childId !== child.childId) {
        fail(`another session answered: ${show(relayed)}`);
      }
      return JSON.parse(relayed.params.text);
    };

    // Evaluations sent to the session run on the worker's thread, in its own global.
    const cases = [
      { expression: 'self.answer', value: 42 },
      { expression: 'typeof document + " " + typeof postMessage', value: 'undefined function' },
    ];
    for (const { expression, value } of cases) {
      const answer = await sendToWorker('Runtime.evaluate', { expression, returnByValue: true },
                                        expression);
      if (answer.result?.result?.value !== value) {
        fail(`the worker answered ${expression} with ${show(answer)}`);
      }
    }

    // The worker's uncaught error: the page hears its error event, the session the exception.
    await sendToWorker('Runtime.enable', {}, 'Runtime.enable');
    const thrown = await call(client, ++id, 'Runtime.evaluate',
                              { expression: 'throwInWorker()', awaitPromise: true,
                                returnByValue: true });
    const heard = ok(thrown, 'having the worker throw').result?.value;
    if (typeof heard !== 'string' || !heard.includes('boom from the worker')) {
      fail(`the page heard of the worker's error as ${show(thrown.reply)}`);
    }
    const exception = await nextMatching(client, thrown.notifications, (message) => {
      if (message.method !== 'ChildContext.messageReceived') return false;
      return JSON.parse(message.params.text).method === 'Runtime.exceptionThrown';
    }, 'the worker\'s exception notice');
    const details = JSON.parse(exception.params.text).params.exceptionDetails;
    if (exception.params.childId !== child.childId ||
        !show(details).includes('boom from the worker') || details.url !== workerUrl) {
      fail(`the worker's exception notice: ${show(exception)}`);
    }

    // The worker ends: the session closes and takes nothing more.
    const ended = await call(client, ++id, 'Runtime.evaluate', { expression: ending.expression });
    ok(ended, `ending the worker by ${ending.how}`);
    const detached = await nextMatching(client, ended.notifications,
                                        (message) => message.method === 'ChildContext.detached',
                                        `the session of a worker ${ending.how} to close`);
    if (detached.params.childId !== child.childId) fail(`closed: ${show(detached)}`);
    const late = await call(client, ++id, 'ChildContext.sendMessage',
                            { childId: child.childId, text: '{"id":1,"method":"Runtime.enable"}' });
    if (late.reply?.error?.code !== -32000) {
      fail(`the closed session of a worker ${ending.how} took a message: ${show(late)}`);
    }
  }

  client.destroy();
  await new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port: ready.server, path: '/quit' }, (response) => {
      response.resume();
      response.on('end', resolve);
    }).on('error', reject);
  });
  const exit = await bounded(kiln.exited, 'kiln to end');
  if (exit.code !== 0) fail(`kiln ended with ${exit.code} (signal ${exit.signal})`);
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
    console.error(`inspection workers test: ${text}`);
    process.exit(1);
  }
  console.log('inspection workers test: passed');
}

main();
