// Loads with a body and with a base URL: the body's records reach the server as the POST body,
// a data: document given a base URL loads its relative script from under that URL, and a body
// that is no list of records is refused with the argument error before anything loads.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const heard = [];
const server = http.createServer((request, response) => {
  const chunks = [];
  request.on('data', (chunk) => chunks.push(chunk));
  request.on('end', () => {
    heard.push([request.method, request.url, Buffer.concat(chunks).toString()]);
    if (request.url === '/dir/lib.js') {
      response.writeHead(200, { 'Content-Type': 'text/javascript' });
      return response.end("pageChannel.post('lib-ran')");
    }
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(`<html><head><title>${request.method} ${request.url}</title></head></html>`);
  });
});

function load(view, url, options) {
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
    view.navigate(url, options);
  });
}

app.on('ready', () => {
  server.listen(0, '127.0.0.1', async () => {
    const base = `http://127.0.0.1:${server.address().port}`;
    const view = create({ partition: 'loads' });
    const postBody = [{ type: 'rawData', bytes: Buffer.from('name=kiln&') },
                      { type: 'rawData', bytes: Buffer.from('kind=body') }];
    print({ posted: await load(view, base + '/form', { postBody }), heard: heard.splice(0) });

    const libRan = new Promise((resolve) => view.once('lib-ran', () => resolve(true)));
    const data = 'data:text/html,<title>based</title><script src="lib.js"></script>';
    const based = await load(view, data, { baseUrlForContent: base + '/dir/page.html' });
    print({ based, libRan: await libRan, address: view.address().startsWith('data:'),
            heard: heard.splice(0) });

    // Both given: the base URL wins and the load is a plain one.
    print({ both: await load(view, base + '/plain', { postBody, baseUrlForContent: base + '/x' }),
            heard: heard.splice(0) });

    let refused = 'none';
    try { view.navigate(base + '/never', { postBody: 'not records' }); } catch (error) {
      refused = `${error.constructor.name}: ${error.message}`;
    }
    print({ refused, loading: view.isLoading() });
    server.close();
    app.quit();
  });
});
