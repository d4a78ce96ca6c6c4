// A page served over HTTP holds three iframes: one named f with srcdoc "<p>hi</p>", whose load
// handler reports its document's body text and whether window.frames.f is its window; one with
// an empty sandbox attribute and one without, whose srcdoc scripts each ask the server for an
// script of their own from it (only the unsandboxed one may run). A second page is a frameset of two
// rows, each a frameset of two columns (100 pixels and the rest): the first row takes the outer
// frameset's border of 4 pixels, the second turns frame borders off; the page reports where its
// frames were laid out. A third page holds an empty iframe and, once loaded, assigns its src
// and then its srcdoc from script: it reports what the frame showed after each load.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const attribute = (text) => text.replace(/&/g, '&amp;').replace(/"/g, '&quot;');
const ping = (name, base) =>
  `<script>document.write('<script src="${base}/ran?name=${name}"><' + '/script>');</script>`;

const iframePage = (base) => `<html><head><title>iframes</title><script>
function framed(element) {
  pageChannel.post('iframe', {
    text: element.contentDocument.body.textContent,
    named: window.frames.f === element.contentWindow,
  });
}
</script></head><body>
<iframe name=f srcdoc="<p>hi</p>" onload="framed(this)"></iframe>
<iframe sandbox srcdoc="${attribute(ping('sandboxed', base))}"></iframe>
<iframe srcdoc="${attribute(ping('control', base))}"></iframe>
</body></html>`;

const framesetPage = `<html><head><title>frameset</title><script>
addEventListener('load', () => {
  const box = (name) => {
    const rect = document.getElementsByName(name)[0].getBoundingClientRect();
    return [rect.left, rect.top, rect.width, rect.height];
  };
  pageChannel.post('frameset', { a: box('a'), b: box('b'), c: box('c'), d: box('d') });
});
</script></head>
<frameset rows="*,*" border=4>
  <frameset cols="100,*"><frame name=a src="/leaf"><frame name=b src="/leaf"></frameset>
  <frameset cols="100,*" frameborder=0><frame name=c src="/leaf"><frame name=d src="/leaf"></frameset>
</frameset></html>`;

const assignedPage = `<html><head><title>assigned</title><script>
addEventListener('load', () => {
  const frame = document.getElementById('g');
  const record = {};
  frame.addEventListener('load', function loadedSrc() {
    frame.removeEventListener('load', loadedSrc);
    record.src = frame.contentDocument.body.textContent;
    record.sameWindow = frame.contentWindow === frames[0];
    record.reflected = frame.src === location.origin + '/leaf';
    frame.addEventListener('load', () => {
      record.srcdoc = frame.contentDocument.body.textContent;
      pageChannel.post('assigned', record);
    });
    frame.srcdoc = '<p>again</p>';
  });
  frame.src = '/leaf';
});
</script></head><body><iframe id=g></iframe></body></html>`;

const ran = new Set();
const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://127.0.0.1');
  if (url.pathname === '/ran') {
    ran.add(url.searchParams.get('name'));
    response.writeHead(200, { 'Content-Type': 'text/javascript' });
    response.end('');
    return;
  }
  response.writeHead(200, { 'Content-Type': 'text/html' });
  if (url.pathname === '/frameset') return response.end(framesetPage);
  if (url.pathname === '/assigned') return response.end(assignedPage);
  if (url.pathname === '/leaf') return response.end('<p>leaf</p>');
  response.end(iframePage(`http://${request.headers.host}`));
});

app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const base = `http://127.0.0.1:${server.address().port}`;
    const assignedView = () => {
      const view = create({});
      view.on('assigned', (event, record) => {
        print({ assigned: record });
        server.close();
        app.quit();
      });
      view.navigate(`${base}/assigned`);
    };
    const framesetView = () => {
      const view = create({});
      view.on('frameset', (event, boxes) => {
        const [a, b, c, d] = [boxes.a, boxes.b, boxes.c, boxes.d];
        print({
          firstRow: { aLeft: a[0], aWidth: a[2], bLeft: b[0], sameTop: a[1] === b[1] },
          secondRow: { cLeft: c[0], cWidth: c[2], dLeft: d[0], gap: c[1] - (a[1] + a[3]) },
          rowsFill: a[3] > 0 && c[3] > 0 && Math.abs(a[3] - c[3]) <= 1,
        });
        assignedView();
      });
      view.navigate(`${base}/frameset`);
    };
    const view = create({});
    let framed = null;
    let loaded = false;
    const maybeNext = () => {
      if (framed === null || !loaded) return;
      // The control frame's request shows that a framed script reaches the server in time.
      const waitForControl = (tries) => {
        if (!ran.has('control') && tries > 0) return setTimeout(() => waitForControl(tries - 1), 50);
        print({ iframe: framed, control: ran.has('control'), sandboxed: ran.has('sandboxed') });
        framesetView();
      };
      waitForControl(100);
    };
    view.on('iframe', (event, record) => {
      framed = record;
      maybeNext();
    });
    view.once('load-finished', () => {
      loaded = true;
      maybeNext();
    });
    view.navigate(`${base}/`);
  });
});
