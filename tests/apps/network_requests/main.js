// Requests made from script against a loopback server this application starts on a port the
// system picks: the order of events for GET and POST, bodies whole and streamed, redirects held
// and refused, a challenge answered and cancelled, large and empty responses, an abort after the
// start, the class's identity, and servers that break the protocol.
'use strict';
const http = require('http');
const net = require('net');
const { app } = process._linkedBinding('application');
const { network } = process._linkedBinding('network');
const NetworkRequest = network.requestClass;
const print = (record) => console.log(JSON.stringify(record));

const received = [];  // bodies the server got, by path
const server = http.createServer((request, response) => {
  const chunks = [];
  request.on('data', (chunk) => chunks.push(chunk));
  request.on('end', () => {
    const body = Buffer.concat(chunks).toString();
    received.push({ path: request.url, body, chunked: request.headers['transfer-encoding'] === 'chunked',
                    cookie: request.headers.cookie || null });
    const path = request.url;
    if (path === '/redirect') {
      response.writeHead(302, { Location: '/plain' });
      return response.end();
    }
    if (path === '/loop') {
      response.writeHead(302, { Location: '/loop' });
      return response.end();
    }
    if (path === '/auth') {
      const expected = 'Basic ' + Buffer.from('user:secret').toString('base64');
      if (request.headers.authorization !== expected) {
        response.writeHead(401, { 'WWW-Authenticate': 'Basic realm="kiln"' });
        return response.end('no');
      }
      return response.end('welcome');
    }
    if (path === '/large') return response.end('x'.repeat(10 * 1024));
    if (path === '/empty') return response.end();
    if (path === '/slow') {
      response.writeHead(200, { 'Content-Type': 'text/plain' });
      response.write('first');
      return;  // never ends: the script aborts
    }
    if (path === '/echo') return response.end(`echo:${body}`);
    response.end('plain body');
  });
});

// Servers that break HTTP: each request to them must end in one requestFailed.
const hostile = {
  reset: (socket) => socket.destroy(),
  short: (socket) => socket.end('HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this'),
  malformed: (socket) => socket.end('NOT HTTP AT ALL\r\n\r\n'),
  endless: (socket) => {
    socket.write('HTTP/1.1 200 OK\r\n');
    const more = () => { if (!socket.destroyed) socket.write('X-Filler: ' + 'y'.repeat(1000) + '\r\n', () => setImmediate(more)); };
    more();
    socket.on('error', () => {});
  },
};

function listen(target) {
  return new Promise((resolve) => target.listen(0, '127.0.0.1', () => resolve(target.address().port)));
}

// Runs one request and records its events in order.
function run(options, drive) {
  return new Promise((resolve) => {
    const request = new NetworkRequest(options);
    const events = [];
    let body = '';
    let pieces = 0;
    let largest = 0;
    const finish = () => resolve({ events, body, pieces, largest, status: request.responseStatus });
    request.on('responseStarted', () => events.push('responseStarted'));
    request.on('bodyData', (event, bytes) => {
      if (!events.includes('bodyData')) events.push('bodyData');
      body += bytes.toString();
      pieces += 1;
      largest = Math.max(largest, bytes.length);
    });
    request.on('responseEnded', () => events.push('responseEnded'));
    request.on('requestFailed', (error) => events.push(`requestFailed:${error instanceof Error}`));
    request.on('aborted', () => events.push('aborted'));
    request.on('responseAborted', () => events.push('responseAborted'));
    request.on('redirected', (status, method, url) => events.push(`redirected:${status}:${method}`));
    let closed = 0;
    request.on('closed', () => {
      events.push('closed');
      closed += 1;
      // The request channel's closed comes last.
      setImmediate(() => { if (closed === events.filter((e) => e === 'closed').length) finish(); });
    });
    drive(request, events);
  });
}

app.on('ready', async () => {
  const port = await listen(server);
  const base = `http://127.0.0.1:${port}`;
  const end = (request) => request.sendChunk(Buffer.alloc(0), true);

  const get = await run({ requestMethod: 'GET', targetUrl: `${base}/plain` }, end);
  const post = await run({ requestMethod: 'POST', targetUrl: `${base}/echo` },
                         (r) => r.sendChunk(Buffer.from('hello'), true));
  print({ get: get.events, getBody: get.body, getStatus: get.status, post: post.events, postBody: post.body });

  // Three chunks then an empty end: one body in order, nothing sent before the end.
  let beforeEnd;
  const whole = await run({ requestMethod: 'POST', targetUrl: `${base}/echo` }, (r) => {
    r.sendChunk(Buffer.from('one,'), false);
    r.sendChunk(Buffer.from('two,'), false);
    r.sendChunk(Buffer.from('three'), false);
    setTimeout(() => { beforeEnd = received.length; r.sendChunk(Buffer.alloc(0), true); }, 50);
  });
  const sentBefore = received.length;
  print({ whole: whole.body, receivedBeforeEnd: beforeEnd === sentBefore - 1 });

  // Chunked: the first write starts the request; the server sees chunked coding.
  const streamed = await run({ requestMethod: 'POST', targetUrl: `${base}/echo` }, (r) => {
    r.useChunkedUpload(true);
    r.sendChunk(Buffer.from('a'), false);
    setTimeout(() => r.sendChunk(Buffer.from('b'), false), 20);
    setTimeout(() => r.sendChunk(Buffer.alloc(0), true), 40);
  });
  print({ streamed: streamed.body, chunked: received[received.length - 1].chunked });

  // hold, then continueRedirect; fail gives requestFailed without a response.
  const held = await run({ targetUrl: `${base}/redirect`, redirectPolicy: 'hold' }, (r) => {
    r.on('redirected', () => r.continueRedirect());
    end(r);
  });
  const refused = await run({ targetUrl: `${base}/redirect`, redirectPolicy: 'fail' }, end);
  print({ held: held.events, heldBody: held.body, refused: refused.events });

  // A 401 answered from authRequired succeeds; an empty user name cancels.
  const answered = await run({ targetUrl: `${base}/auth` }, (r) => {
    r.on('authRequired', (event, challenge, login) => login('user', 'secret'));
    end(r);
  });
  const cancelled = await run({ targetUrl: `${base}/auth` }, (r) => {
    r.on('authRequired', (event, challenge, login) => login('', 'secret'));
    end(r);
  });
  print({ answered: answered.body, cancelled: cancelled.events });

  const large = await run({ targetUrl: `${base}/large` }, end);
  const empty = await run({ targetUrl: `${base}/empty` }, end);
  print({ largeLength: large.body.length, largeInPieces: large.pieces > 1, largest: large.largest,
          empty: empty.events });

  const aborted = await run({ targetUrl: `${base}/slow` }, (r) => {
    r.on('bodyData', () => r.abortRequest());
    end(r);
  });
  print({ aborted: aborted.events });

  const cookies = received.filter((entry) => entry.cookie !== null).length;
  print({ sameClass: network.requestClass === network.requestClass, cookiesSent: cookies });

  const failures = {};
  for (const [name, behave] of Object.entries(hostile)) {
    const target = net.createServer(behave);
    const hostilePort = await listen(target);
    const outcome = await run({ targetUrl: `http://127.0.0.1:${hostilePort}/` }, end);
    failures[name] = outcome.events.filter((e) => e.startsWith('requestFailed')).length;
    target.close();
  }
  const loop = await run({ targetUrl: `${base}/loop` }, end);
  failures.redirectLoop = loop.events.filter((e) => e.startsWith('requestFailed')).length;
  print({ hostile: failures });

  let thrown;
  try {
    new NetworkRequest({ targetUrl: `${base}/plain` }).sendChunk('not a buffer', true);
  } catch (error) {
    thrown = error.constructor.name;
  }
  print({ wrongType: thrown });

  // Without a URL there is no network side: the last chunk still closes (and unpins) it.
  const inert = new NetworkRequest();
  const inertEvents = [];
  inert.on('bodySent', () => inertEvents.push('bodySent'));
  inert.on('closed', () => inertEvents.push('closed'));
  const sent = inert.sendChunk(Buffer.from('x'), true);
  print({ inert: inertEvents, sent, notStarted: inert.notStarted, bodyComplete: inert.bodyComplete,
          status: inert.responseStatus });
  server.close();
  app.quit();
});
