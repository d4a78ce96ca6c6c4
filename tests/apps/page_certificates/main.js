// A page's HTTPS server shows a self-signed certificate (made here for the run): the application
// hears 'certificate-error' with the page's view, the URL, the error, the certificate and a
// reply. Without a listener that prevents the event the load fails; a reply of false refuses it;
// a reply of true loads the page, and the host's certificates are not checked again in that
// partition, while another partition still asks.
'use strict';
const https = require('https');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kiln-certificates-'));
const keyFile = path.join(folder, 'key.pem');
const certificateFile = path.join(folder, 'certificate.pem');
execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', keyFile,
                         '-out', certificateFile, '-days', '2', '-subj', '/CN=kiln self-signed',
                         '-addext', 'subjectAltName=IP:127.0.0.1'], { stdio: 'ignore' });
const options = { key: fs.readFileSync(keyFile), cert: fs.readFileSync(certificateFile) };
fs.rmSync(folder, { recursive: true, force: true });

let served = 0;
const server = https.createServer(options, (request, response) => {
  served += 1;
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
  server.listen(0, '127.0.0.1', async () => {
    const base = `https://127.0.0.1:${server.address().port}/`;
    const view = create({ partition: 'first' });
    const asked = [];
    let answer;
    const listener = (event, page, url, error, certificate, reply) => {
      asked.push({ samePage: page === view, url: url.slice(base.length), error,
                   subject: certificate && certificate.subjectName,
                   fingerprint: certificate !== null && certificate.fingerprint.startsWith('sha256/') });
      if (answer === undefined) return;
      event.preventDefault();
      setImmediate(() => reply(answer));
    };

    print({ unheard: await load(view, base + 'one'), served });
    app.on('certificate-error', listener);
    print({ ignored: await load(view, base + 'two'), asked: asked.splice(0), served });
    answer = false;
    print({ refused: await load(view, base + 'three'), asked: asked.splice(0), served });
    answer = true;
    print({ allowed: await load(view, base + 'four'), asked: asked.splice(0), served });
    print({ again: await load(view, base + 'five'), asked: asked.splice(0), served });
    answer = undefined;
    const other = create({ partition: 'second' });
    print({ otherPartition: await load(other, base + 'six'), asked: asked.length, served });
    server.close();
    app.quit();
  });
});
