// A page's HTTPS server asks for a client certificate and refuses a connection without one of its
// authority's. The application's store (the ClientCertificates folder of its data directory)
// holds two identities; 'select-client-certificate' offers their certificates with the page's
// view and URL. The certificate the reply names is presented (and kept for that host in the
// partition), a reply of null or of two arguments goes on without one, which the server refuses;
// no listener presents the first; a bad reply throws and fails the load; an empty store asks
// nobody and fails the load.
'use strict';
const https = require('https');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kiln-client-certificates-'));
const file = (name) => path.join(folder, name);
const openssl = (...args) => execFileSync('openssl', args, { stdio: 'ignore' });
fs.writeFileSync(file('leaf.ext'), 'subjectAltName=IP:127.0.0.1\n');
openssl('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', file('ca.key'), '-out',
        file('ca.pem'), '-days', '2', '-subj', '/CN=kiln test authority');
// Signs a new key's certificate for `name` with the authority.
function issue(stem, name, extra = []) {
  openssl('req', '-newkey', 'rsa:2048', '-nodes', '-keyout', file(stem + '.key'), '-out',
          file(stem + '.csr'), '-subj', '/CN=' + name);
  openssl('x509', '-req', '-in', file(stem + '.csr'), '-CA', file('ca.pem'), '-CAkey',
          file('ca.key'), '-CAcreateserial', '-out', file(stem + '.pem'), '-days', '2', ...extra);
}
issue('server', 'kiln test server', ['-extfile', file('leaf.ext')]);
issue('one', 'kiln client one');
issue('two', 'kiln client two');

const data = path.join(folder, 'data');
app.setPath('userData', data);
const store = path.join(data, 'ClientCertificates');
fs.mkdirSync(store, { recursive: true });
for (const stem of ['one', 'two']) {
  fs.writeFileSync(path.join(store, stem + '.pem'),
                   fs.readFileSync(file(stem + '.pem')) + fs.readFileSync(file(stem + '.key')));
}
// A key that is not its certificate's is no identity.
fs.writeFileSync(path.join(store, 'mismatched.pem'),
                 fs.readFileSync(file('one.pem')) + fs.readFileSync(file('two.key')));

const seen = [];
const server = https.createServer({
  key: fs.readFileSync(file('server.key')), cert: fs.readFileSync(file('server.pem')),
  ca: fs.readFileSync(file('ca.pem')), requestCert: true, rejectUnauthorized: true,
}, (request, response) => {
  seen.push(request.socket.getPeerCertificate().subject.CN);
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(`<html><head><title>secure ${request.url.slice(1)}</title></head></html>`);
});

function load(view, url) {
  return new Promise((resolve) => {
    const done = (result) => {
      view.removeListener('load-finished', finished);
      view.removeListener('loading-error', failed);
      resolve(result);
    };
    const finished = () => setImmediate(() => done(['finished', view.getTitle()]));
    const failed = (event, code) => done(['failed', code]);
    view.on('load-finished', finished);
    view.on('loading-error', failed);
    view.navigate(url);
  });
}

app.on('ready', () => {
  // The test's server certificate is trusted by the page's partitions once asked.
  app.on('certificate-error', (event, page, url, error, certificate, reply) => {
    event.preventDefault();
    reply(true);
  });
  server.listen(0, '127.0.0.1', async () => {
    const base = `https://127.0.0.1:${server.address().port}/`;
    let answer = null;
    const asked = [];
    const listener = (event, page, url, certificates, reply) => {
      asked.push({ samePage: page === current, url: url.slice(base.length),
                   offered: certificates.map((certificate) => certificate.subjectName) });
      event.preventDefault();
      try {
        answer(reply, certificates);
      } catch (error) {
        asked.push(`${error.constructor.name}: ${error.message}`);
      }
    };
    let current;
    let listening = false;
    const cases = [
      ['chosen', 'a', (reply, offered) => reply(offered[1])],
      ['kept', 'a', undefined],
      ['later', 'b', (reply, offered) => setImmediate(() => reply(offered[0]))],
      ['none', 'c', (reply) => reply(null)],
      ['twoArguments', 'd', (reply, offered) => reply(offered[0], 'ignored')],
      ['notInStore', 'e', (reply) => reply({ data: fs.readFileSync(file('ca.pem'), 'utf8') })],
      ['badReply', 'f', (reply) => reply(7)],
      ['unheard', 'g', null],
    ];
    for (const [name, partition, reply] of cases) {
      current = create({ partition });
      if (reply === null && listening) app.removeListener('select-client-certificate', listener);
      if (reply !== null && !listening) app.on('select-client-certificate', listener);
      listening = reply !== null;
      answer = reply;
      seen.length = 0;
      const result = await load(current, base + name);
      print({ [name]: result, asked: asked.splice(0), presented: seen.splice(0) });
    }
    fs.rmSync(store, { recursive: true, force: true });
    app.on('select-client-certificate', listener);
    current = create({ partition: 'h' });
    print({ emptyStore: await load(current, base + 'empty'), asked: asked.splice(0) });
    server.close();
    fs.rmSync(folder, { recursive: true, force: true });
    app.quit();
  });
});
