// A page's server asks for a login: the application hears it as its 'login' event with the page's
// view, the request, the challenge and a reply. Two texts log in; a number in their place, or an
// event that no listener prevents, cancels the request and the page's load fails.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

// Each protected path has its realm and the one user and password it takes.
const realms = {
  '/secret': ['vault', 'user:pass'],
  '/numbered': ['numbers', 'user:pass'],
  '/ignored': ['nobody', 'user:pass'],
};
const server = http.createServer((request, response) => {
  const [realm, secret] = realms[request.url] || [];
  const given = request.headers.authorization || '';
  if (realm && given !== 'Basic ' + Buffer.from(secret).toString('base64')) {
    response.writeHead(401, { 'WWW-Authenticate': `Basic realm="${realm}"`,
                              'Content-Type': 'text/html' });
    return response.end('<html><head><title>refused</title></head></html>');
  }
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(`<html><head><title>welcome ${realm}</title></head><body></body></html>`);
});

// Loads `url` in `view`; resolves with the finish ('finished', title) or the failure code.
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
    const base = `http://127.0.0.1:${server.address().port}`;
    const view = create({ partition: 'logins' });
    const asked = [];
    let answer = null;
    app.on('login', (event, page, request, info, reply) => {
      asked.push({ samePage: page === view, method: request.method, url: request.url.slice(base.length),
                   scheme: info.scheme, realm: info.realm, port: info.port === server.address().port,
                   proxy: info.isProxy });
      if (answer === null) return;
      event.preventDefault();
      // The answer may come after the event has returned.
      setImmediate(() => {
        answer(reply);
        let second = 'none';
        try { reply('user', 'pass'); } catch (error) { second = error.message; }
        asked.at(-1).second = second;
      });
    });

    answer = (reply) => reply('user', 'pass');
    print({ answered: await load(view, base + '/secret'), asked: asked.splice(0) });
    answer = (reply) => reply('user', 1);
    print({ numbered: await load(view, base + '/numbered'), asked: asked.splice(0) });
    answer = null;
    print({ ignored: await load(view, base + '/ignored'), asked: asked.splice(0) });
    server.close();
    app.quit();
  });
});
