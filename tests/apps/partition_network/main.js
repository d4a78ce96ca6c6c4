// A partition's network-thread members from script: proxy rules set and looked up, the size of
// the response store after one kept response and after clearing it, the host cache and
// credential removal with their replies, the refusals of bad arguments, the client text, and a
// blob that does not exist.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { fromPartition } = process._linkedBinding('partition');
const { network } = process._linkedBinding('network');
const print = (record) => console.log(JSON.stringify(record));
const answer = (run) => new Promise((resolve) => run((...values) => resolve(values)));
const refusal = (run) => {
  try {
    run();
    return 'accepted';
  } catch (error) {
    return `${error.constructor.name}: ${error.message}`;
  }
};

app.on('ready', async () => {
  const net = fromPartition('network-members');
  const lookup = (url) => answer((done) => net.lookupForUrl(url, done)).then(([text]) => text);
  const before = await lookup('http://a.test/');
  await answer((done) => net.setProxy({ proxyRules: 'http=127.0.0.1:3128',
                                        proxyBypassHosts: '<local>' }, done));
  const ruled = [await lookup('http://a.test/'), await lookup('https://a.test/'),
                 await lookup('http://intranet/'), await lookup('not a url')];
  await answer((done) => net.setProxy('no valid url', done));
  const cleared = await lookup('http://a.test/');
  print({ before, ruled, cleared });

  // One response the partition's cache keeps, fetched through the partition.
  const server = http.createServer((request, response) => {
    response.writeHead(200, { 'Cache-Control': 'max-age=600' });
    response.end('k'.repeat(1000));
  });
  const port = await new Promise((resolve) => server.listen(0, '127.0.0.1',
                                                            () => resolve(server.address().port)));
  await new Promise((resolve) => {
    const request = new network.requestClass({ targetUrl: `http://127.0.0.1:${port}/kept`,
                                               profileName: 'network-members' });
    request.on('responseEnded', resolve);
    request.on('requestFailed', resolve);
    request.sendChunk(Buffer.alloc(0), true);
  });
  server.close();
  const [filled] = await answer((done) => net.getStoreSize(done));
  const [removed] = await answer((done) => net.clearStore(done));
  const [size] = await answer((done) => net.getStoreSize(done));
  print({ filledAboveBody: filled > 1000, afterClear: size });
  const hostCache = await answer((done) => net.clearRequestHostsCache(done));
  const logins = await answer((done) => net.clearLoginData({ kind: 'password' }, done));
  const otherKind = await answer((done) => net.clearLoginData({ kind: 'anything',
                                                                scheme: 'basic' }, done));
  print({ removed, hostCache: hostCache.length, logins: logins.length,
          otherKind: otherKind.length });

  print({
    verifyNumber: refusal(() => net.setCertificateVerifyCheck(5)),
    verifyNull: refusal(() => net.setCertificateVerifyCheck(null)),
    verifyFunction: refusal(() => net.setCertificateVerifyCheck((request, done) => done(0))),
    loginsWithout: refusal(() => net.clearLoginData()),
    loginsFunction: refusal(() => net.clearLoginData(() => {})),
    proxyFunction: refusal(() => net.setProxy(() => {}, () => {})),
    cacheWithout: refusal(() => net.clearRequestHostsCache()),
    agent: refusal(() => net.setUserAgent('Sample/2', 'fr-FR')),
    agentAlone: refusal(() => net.setUserAgent('Sample/3')),
  });
  const [blob] = await answer((done) => net.getBlobData('no-such-blob', done));
  print({ blob });
  app.quit();
});
