// A page served from a loopback server checks URL search parameters and a style-sheet
// processing instruction: new URL('https://a.example/?a=1&&b') lists (a, "1") and (b, ""),
// deleting both pairs leaves its search empty; an xml-stylesheet instruction inserted as a child
// of the document fetches /pi.css from the server and, once it has arrived, the paragraph's
// computed colour and width are the sheet's. Each check prints one JSON line.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = `<!doctype html><body><p id=p>text</p><script>
const url = new URL('https://a.example/?a=1&&b');
const pairs = [...url.searchParams];
url.searchParams.delete('a');
url.searchParams.delete('b');
console.log(JSON.stringify({ check: 'searchParams', pairs, search: url.search, href: url.href }));
const before = getComputedStyle(p).color;
const pi = document.createProcessingInstruction('xml-stylesheet', 'href="/pi.css" type="text/css"');
document.insertBefore(pi, document.documentElement);
// The sheet arrives on a later task: poll until the colour changes, a bounded number of times.
let tries = 0;
const look = () => {
  const style = getComputedStyle(p);
  if (style.color !== before || ++tries > 200) {
    console.log(JSON.stringify({ check: 'instruction', before, color: style.color,
                                 width: style.width, sheets: document.styleSheets.length,
                                 href: document.styleSheets.length ? document.styleSheets[0].href
                                                                   : null }));
    return;
  }
  setTimeout(look, 10);
};
look();
</script></body>`;

// An XML document whose instruction names the same sheet; its script reports once the sheet
// applies (or after a bounded number of looks).
const xmlDocument = `<?xml version="1.0" encoding="UTF-8"?>
<?xml-stylesheet href="/pi.css" type="text/css"?>
<root xmlns="urn:x-test"><p xmlns="http://www.w3.org/1999/xhtml" id="p">text</p>
<script xmlns="http://www.w3.org/1999/xhtml"><![CDATA[
const p = document.getElementById('p');
let tries = 0;
const look = () => {
  const style = getComputedStyle(p);
  if (style.color === 'rgb(10, 20, 30)' || ++tries > 200) {
    console.log(JSON.stringify({ check: 'xmlDocument', contentType: document.contentType,
                                 target: document.firstChild.nodeName,
                                 color: style.color, width: style.width,
                                 sheets: document.styleSheets.length }));
    return;
  }
  setTimeout(look, 10);
};
look();
]]></script></root>`;

const server = http.createServer((request, response) => {
  if (request.url === '/doc.xml') {
    response.writeHead(200, { 'Content-Type': 'application/xml' });
    return response.end(xmlDocument);
  }
  if (request.url === '/pi.css') {
    response.writeHead(200, { 'Content-Type': 'text/css' });
    return response.end('#p { color: rgb(10, 20, 30); width: 123px }');
  }
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(page);
});

const kept = [];
app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const view = create({});
    kept.push(view);
    let seen = 0;
    view.on('page-log-report', (event, level, text) => {
      const record = JSON.parse(text);
      const base = `http://127.0.0.1:${server.address().port}`;
      if (record.href && record.href.startsWith(base)) record.href = record.href.slice(base.length);
      print(record);
      ++seen;
      if (seen === 2) {
        view.navigate(`http://127.0.0.1:${server.address().port}/doc.xml`);
      } else if (seen === 3) {
        server.close();
        app.quit();
      }
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/`);
  });
});
