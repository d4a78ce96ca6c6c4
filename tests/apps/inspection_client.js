// The pieces every outside inspection client of tests/apps shares, run in the script-runtime mode:
// the application process with its output gathered as it comes, plain loopback requests, a
// WebSocket client (the opening handshake, masked frames, text, ping and close) written over the
// runtime's net module, commands with their replies, the page's socket found through the target
// list, and runInspected, which starts an app under the inspection server and reports how its
// drive went. Every wait is bounded, so a server that never answers fails the test instead of
// hanging it.
'use strict';
const { spawn } = require('child_process');
const crypto = require('crypto');
const http = require('http');
const net = require('net');

const TIMEOUT_MS = 30000;
const RUN_LIMIT_MS = 50000;

class TestFailure extends Error {}

function fail(message) {
  throw new TestFailure(message);
}

function show(value) {
  const text = JSON.stringify(value);
  return text.length > 2000 ? text.slice(0, 2000) + '...' : text;
}

// Resolves with `promise`, or fails naming `what` once the timeout has passed.
function bounded(promise, what, ms = TIMEOUT_MS) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new TestFailure(`timed out waiting for ${what}`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// The application process, with its output gathered as it comes so that it never blocks.
class Kiln {
  constructor(port, args) {
    this.port = port;
    // The child is the application: the script-runtime mode's switches are not passed on.
    const env = {...process.env };
    delete env.KILN_RUN_AS_SCRIPT;
    delete env.KILN_NO_PARENT_CONSOLE;
    delete env.KILN_CRASH_SERVICE;
    this.child = spawn(process.execPath, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
    this.out = '';
    this.err = '';
    this.lineWaiters = [];
    this.address = new Promise((resolve) => {
      this.foundAddress = resolve;
    });
    this.exited = new Promise((resolve) => {
      this.child.on('exit', (code, signal) => resolve({ code, signal }));
    });
    this.closed = new Promise((resolve) => this.child.on('close', resolve));
    this.outLines = [];
    this.child.stdout.setEncoding('utf8');
    this.child.stderr.setEncoding('utf8');
    let partial = '';
    this.child.stdout.on('data', (chunk) => {
      this.out += chunk;
      partial += chunk;
      let end;
      while ((end = partial.indexOf('\n')) >= 0) {
        this.outLines.push(partial.slice(0, end));
        partial = partial.slice(end + 1);
      }
      this.wakeLineWaiters();
    });
    this.child.stdout.on('end', () => {
      this.outEnded = true;
      this.wakeLineWaiters();
    });
    this.child.stderr.on('data', (chunk) => {
      this.err += chunk;
      const found = /^kiln: inspection server at (http:\/\/\S+)$/m.exec(this.err);
      if (found) this.foundAddress(found[1]);
    });
  }

  wakeLineWaiters() {
    const waiters = this.lineWaiters;
    this.lineWaiters = [];
    for (const wake of waiters) wake();
  }

  // The next line of standard output that is not blank, or null once the output has ended.
  async nextLine() {
    for (;;) {
      while (this.outLines.length > 0) {
        const line = this.outLines.shift();
        if (line.trim() !== '') return line;
      }
      if (this.outEnded) return null;
      await new Promise((wake) => this.lineWaiters.push(wake));
    }
  }

  kill() {
    if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill('SIGKILL');
  }
}

// Sends `text` as it stands and reads the answer to the end (the server closes after it).
function rawRequest(port, text) {
  return bounded(
      new Promise((resolve, reject) => {
        const chunks = [];
        const peer = net.connect(port, '127.0.0.1', () => peer.end(Buffer.from(text, 'latin1')));
        peer.on('data', (chunk) => chunks.push(chunk));
        peer.on('end', () => resolve(Buffer.concat(chunks).toString('latin1')));
        peer.on('error', reject);
      }),
      `an answer from port ${port}`);
}

// A GET of `target` on the loopback, read whole: the status and the body.
async function get(port, target) {
  const answer = await rawRequest(
      port, `GET ${target} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nConnection: close\r\n\r\n`);
  const split = answer.indexOf('\r\n\r\n');
  const status = Number(/^HTTP\/1\.1 (\d{3}) /.exec(answer)?.[1]);
  return { status, body: Buffer.from(answer.slice(split + 4), 'latin1').toString('utf8') };
}

const OPCODE = {
  continuation: 0x0,
  text: 0x1,
  binary: 0x2,
  close: 0x8,
  ping: 0x9,
  pong: 0xa
};
const ACCEPT_SUFFIX = '258EAFA5-E914-47DA-95CA-C5AB0DC85B11';

// A client end of a WebSocket: masked frames out; whole messages, pongs and the server's close in.
// A ping from the server is answered with a pong at once. Events come out in order through
// next(): { type: 'text', text }, { type: 'close', code, reason }, { type: 'fault', message } for a
// frame no server may send, and { type: 'end' } once the socket has ended.
class WebSocketClient {
  // Opens `target` on the loopback with the upgrade request, `headers` added to it or replacing
  // its own; resolves with the status line, and with a client when the server switched protocols.
  static open(port, target, headers = {}) {
    const key = crypto.randomBytes(16).toString('base64');
    const fields = {
      Host: `127.0.0.1:${port}`,
      Upgrade: 'websocket',
      Connection: 'Upgrade',
      'Sec-WebSocket-Key': key,
      'Sec-WebSocket-Version': '13',
      ...headers,
    };
    const lines = [
      `GET ${target} HTTP/1.1`,
      ...Object.entries(fields).map(([name, value]) => `${name}: ${value}`)
    ];
    return bounded(
        new Promise((resolve, reject) => {
          let head = Buffer.alloc(0);
          const peer =
              net.connect(port, '127.0.0.1', () => peer.write(lines.join('\r\n') + '\r\n\r\n'));
          const onData = (chunk) => {
            head = Buffer.concat([head, chunk]);
            const end = head.indexOf('\r\n\r\n');
            if (end < 0) return;
            peer.off('data', onData);
            peer.off('end', onEnd);
            peer.off('error', reject);
            const text = head.subarray(0, end).toString('latin1');
            const status = text.split('\r\n')[0];
            if (!/^HTTP\/1\.1 101 /.test(status)) {
              peer.destroy();
              resolve({ status });
              return;
            }
            const accept = /^sec-websocket-accept: *(\S+)/im.exec(text)?.[1];
            const expected = crypto.createHash('sha1').update(key + ACCEPT_SUFFIX).digest('base64');
            if (accept !== expected || !/^upgrade: *websocket/im.test(text) ||
                !/^connection: *upgrade/im.test(text)) {
              peer.destroy();
              reject(
                  new TestFailure(`the upgrade's answer does not accept the key: ${show(text)}`));
              return;
            }
            resolve({ status, client: new WebSocketClient(peer, head.subarray(end + 4)) });
          };
          const onEnd = () => resolve({ status: head.toString('latin1').split('\r\n')[0] });
          peer.on('data', onData);
          peer.on('end', onEnd);
          peer.on('error', reject);
        }),
        `the upgrade of ${target}`);
  }

  constructor(peer, early) {
    this.peer = peer;
    this.input = Buffer.alloc(0);
    this.fragments = null;
    this.events = [];
    this.waiters = [];
    this.pongs = [];
    this.ended = false;
    this.closeSent = false;
    peer.on('data', (chunk) => this.receive(chunk));
    peer.on('end', () => this.finish());
    peer.on('close', () => this.finish());
    // The server may close while a long message is still going out; what it sent before that is
    // still read, and the socket's end follows.
    peer.on('error', () => {});
    if (early.length > 0) this.receive(early);
  }

  sendFrame(opcode, payload, final = true) {
    const length = payload.length;
    let head;
    if (length < 126) {
      head = Buffer.from([(final ? 0x80 : 0) | opcode, 0x80 | length]);
    } else if (length < 65536) {
      head = Buffer.from([(final ? 0x80 : 0) | opcode, 0x80 | 126, length >> 8, length & 0xff]);
    } else {
      head = Buffer.alloc(10);
      head[0] = (final ? 0x80 : 0) | opcode;
      head[1] = 0x80 | 127;
      head.writeBigUInt64BE(BigInt(length), 2);
    }
    const mask = crypto.randomBytes(4);
    const masked = Buffer.allocUnsafe(length);
    for (let i = 0; i < length; ++i) masked[i] = payload[i] ^ mask[i & 3];
    if (!this.peer.destroyed) this.peer.write(Buffer.concat([head, mask, masked]));
  }

  // Sends `text` as one message in `pieces` frames: the first a text frame, the rest its
  // continuations.
  sendText(text, pieces = 1) {
    const bytes = Buffer.from(text, 'utf8');
    const size = Math.ceil(bytes.length / pieces);
    for (let piece = 0; piece < pieces; ++piece) {
      this.sendFrame(
          piece === 0 ? OPCODE.text : OPCODE.continuation,
          bytes.subarray(piece * size, (piece + 1) * size), piece === pieces - 1);
    }
  }

  // Sends a ping and resolves once the pong carrying the same bytes has come back.
  ping(payload) {
    const bytes = Buffer.from(payload, 'utf8');
    const answered = new Promise((resolve) => this.pongs.push({ bytes, resolve }));
    this.sendFrame(OPCODE.ping, bytes);
    return bounded(answered, 'the pong');
  }

  // The close handshake: sends a close with `code`, then reads up to the server's close and the end
  // of the socket. Resolves with the server's close event.
  async close(code = 1000) {
    const body = Buffer.alloc(2);
    body.writeUInt16BE(code, 0);
    this.sendClose(body);
    for (;;) {
      const event = await this.next();
      if (event.type === 'close') {
        await this.next();  // the end of the socket
        return event;
      }
      if (event.type !== 'text') fail(`expected the server's close, got ${show(event)}`);
    }
  }

  sendClose(body) {
    this.closeSent = true;
    this.sendFrame(OPCODE.close, body);
  }

  // Drops the socket without a close handshake.
  destroy() {
    this.peer.destroy();
  }

  next() {
    if (this.events.length > 0) return Promise.resolve(this.events.shift());
    if (this.ended) return Promise.resolve({ type: 'end' });
    return bounded(new Promise((resolve) => this.waiters.push(resolve)), 'a message');
  }

  // The next text message as JSON; anything else fails.
  async nextJson() {
    const event = await this.next();
    if (event.type !== 'text') fail(`expected a text message, got ${show(event)}`);
    return JSON.parse(event.text);
  }

  emit(event) {
    const waiter = this.waiters.shift();
    if (waiter) {
      waiter(event);
    } else {
      this.events.push(event);
    }
  }

  finish() {
    if (this.ended) return;
    this.ended = true;
    for (const waiter of this.waiters.splice(0)) waiter({ type: 'end' });
  }

  // A frame the client cannot take ends the socket; the fault is the next event.
  receive(chunk) {
    if (this.ended) return;
    this.input = this.input.length === 0 ? chunk : Buffer.concat([this.input, chunk]);
    try {
      for (let frame; (frame = this.takeFrame()) !== null;) this.handle(frame);
    } catch (error) {
      if (!(error instanceof TestFailure)) throw error;
      this.emit({ type: 'fault', message: error.message });
      this.peer.destroy();
      this.finish();
    }
  }

  // One whole frame off the front of the input, or null while it is not all in.
  takeFrame() {
    const input = this.input;
    if (input.length < 2) return null;
    if (input[1] & 0x80) fail('the server sent a masked frame');
    let length = input[1] & 0x7f;
    let offset = 2;
    if (length === 126) {
      if (input.length < 4) return null;
      length = input.readUInt16BE(2);
      offset = 4;
    } else if (length === 127) {
      if (input.length < 10) return null;
      length = Number(input.readBigUInt64BE(2));
      offset = 10;
    }
    if (input.length < offset + length) return null;
    this.input = input.subarray(offset + length);
    return {
      final: (input[0] & 0x80) !== 0,
      opcode: input[0] & 0x0f,
      payload: input.subarray(offset, offset + length),
    };
  }

  handle({ final, opcode, payload }) {
    switch (opcode) {
      case OPCODE.ping:
        this.sendFrame(OPCODE.pong, payload);
        return;
      case OPCODE.pong: {
        const index = this.pongs.findIndex(({ bytes }) => bytes.equals(payload));
        if (index >= 0) this.pongs.splice(index, 1)[0].resolve();
        return;
      }
      case OPCODE.close:
        // A close the server started is answered with its own code, as the handshake asks.
        if (!this.closeSent) this.sendClose(payload.subarray(0, 2));
        this.emit({
          type: 'close',
          code: payload.length >= 2 ? payload.readUInt16BE(0) : null,
          reason: payload.subarray(2).toString('utf8'),
        });
        return;
      case OPCODE.text:
        this.fragments = [payload];
        break;
      case OPCODE.continuation:
        if (this.fragments === null) fail('the server sent a continuation of no message');
        this.fragments.push(payload);
        break;
      default:
        fail(`the server sent a frame of opcode ${opcode}`);
    }
    if (!final) return;
    const text = Buffer.concat(this.fragments).toString('utf8');
    this.fragments = null;
    this.emit({ type: 'text', text });
  }
}

// Sends a command and reads up to its reply; the notifications before it come back too. The page
// keeps notifying, so the wait for the reply is bounded as a whole, not message by message.
function call(client, id, method, params, pieces = 1) {
  const command = params === undefined ? { id, method } : { id, method, params };
  client.sendText(JSON.stringify(command), pieces);
  const notifications = [];
  const reply = async () => {
    for (;;) {
      const message = await client.nextJson();
      if (message.id === id) return { reply: message, notifications };
      notifications.push(message);
    }
  };
  return bounded(reply(), `the reply to ${method}`);
}

// Like call, for a command whose reply must be the very next message.
async function callAlone(client, id, method, params) {
  const { reply, notifications } = await call(client, id, method, params);
  if (notifications.length > 0) {
    fail(`${method}: messages came before its reply: ${show(notifications)}`);
  }
  return reply;
}

// The first node of a tree record, in tree order, that passes `test`.
function findNode(node, test) {
  if (test(node)) return node;
  for (const child of node.children ?? []) {
    const found = findNode(child, test);
    if (found !== undefined) return found;
  }
  return undefined;
}

// The result of a command's reply (from call), or a failure naming `what` when it has none.
function ok({ reply }, what) {
  if (!reply || reply.error || !reply.result) fail(`${what}: ${show(reply)}`);
  return reply.result;
}

// The params of the next notification named `method`, skipping the others; `early` (those that
// came before a command's reply) are looked at first.
function notification(client, method, early = []) {
  const found = early.find((message) => message.method === method);
  if (found) return Promise.resolve(found.params);
  const wait = async () => {
    for (;;) {
      const message = await client.nextJson();
      if (message.method === method) return message.params;
    }
  };
  return bounded(wait(), method);
}

// The app's answer to `target` from its own loopback server. The request stays open until the
// answer came: some of the apps' answers wait for the page.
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

// Reads the server's printed address, finds the page showing `url` in the target list and opens
// its socket.
async function openPageSocket(kiln, url) {
  const address = await bounded(kiln.address, 'the inspection server\'s address');
  const found = /^http:\/\/127\.0\.0\.1:(\d+)\/([0-9a-f]{32})\/$/.exec(address);
  if (!found) fail(`no inspection server address: ${address}`);
  const { port } = kiln;
  const list = JSON.parse((await get(port, `/${found[2]}/targets`)).body);
  const pages = list.filter((target) => target.url === url);
  if (pages.length !== 1) fail(`the target list does not name the page ${url}: ${show(list)}`);
  const origin = `ws://127.0.0.1:${port}`;
  const { status, client } = await WebSocketClient.open(
      port, pages[0].socket.slice(origin.length), { Origin: `http://127.0.0.1:${port}` });
  if (!client) fail(`the page's socket was refused: ${status}`);
  return client;
}

// Asks the app's server for /quit and waits for kiln to end well.
async function quitApp(kiln, appPort) {
  await appText(appPort, '/quit');
  const ended = await bounded(kiln.exited, 'kiln to end');
  if (ended.code !== 0) fail(`kiln ended with ${ended.code} (signal ${ended.signal})`);
}

// Starts kiln on `app` with the inspection server on a free loopback port (and `extraArgs`, before
// the app), reads the first line the app prints (JSON, once its page is ready) and hands it with
// the process to drive(kiln, ready). Prints "LABEL: passed", or the failure with kiln's output and
// ends with 1; `cleanUp` runs either way before that.
async function runInspected(label, app, drive, { extraArgs = [], cleanUp = () => {} } = {}) {
  const port = await freePort();
  const kiln = new Kiln(port, [`--inspection-port=${port}`, ...extraArgs, app]);
  const run = async () => {
    const line = await bounded(kiln.nextLine(), 'the page\'s load');
    if (line === null) fail('kiln ended before the page loaded');
    await drive(kiln, JSON.parse(line));
  };
  try {
    // The whole run ends well before the test runner stops this script, so that a hang still
    // ends the application this script started.
    await bounded(run(), 'the whole run', RUN_LIMIT_MS);
  } catch (error) {
    kiln.kill();
    await bounded(kiln.closed, 'kiln to end', 10000).catch(() => {});
    console.error(`kiln stdout:\n${kiln.out}\nkiln stderr:\n${kiln.err}`);
    const text = error instanceof TestFailure ? error.message : error.stack;
    console.error(`${label}: ${text}`);
    cleanUp();
    // Waits still pending on sockets that will never answer must not hold the exit.
    process.exit(1);
  }
  cleanUp();
  console.log(`${label}: passed`);
}

module.exports = {
  RUN_LIMIT_MS,
  TestFailure,
  fail,
  show,
  bounded,
  freePort,
  Kiln,
  rawRequest,
  get,
  OPCODE,
  WebSocketClient,
  call,
  callAlone,
  findNode,
  ok,
  notification,
  appText,
  openPageSocket,
  quitApp,
  runInspected,
};
