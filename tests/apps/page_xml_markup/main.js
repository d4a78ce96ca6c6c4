// An XML document served from a loopback server sets markup on one of its elements. The markup is
// parsed as XML: names keep their case, the default namespace and the prefixes declared around
// the element apply, and markup that is not well-formed throws a SyntaxError that leaves the
// children as they were. A script set through innerHTML never runs; one from a range's
// contextual fragment runs once inserted. insertAdjacentHTML and outerHTML parse XML too. Each
// check prints one JSON line; then the application quits.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const xmlDocument = `<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:m="urn:x-m"><body><div id="host"/>
<script><![CDATA[
const report = (record) => console.log(JSON.stringify(record));
const host = document.getElementById('host');
host.innerHTML = '<Span m:k="v">one</Span><m:item/>';
const [first, second] = host.childNodes;
report({ check: 'innerHTML', names: [first.localName, second.localName],
         spaces: [first.namespaceURI, second.namespaceURI],
         attribute: first.getAttributeNS('urn:x-m', 'k'), markup: host.innerHTML });
let error = 'none';
try { host.innerHTML = '<b>open'; } catch (e) { error = e.name; }
report({ check: 'malformed', error, kept: host.childNodes.length });
window.ran = [];
host.innerHTML = '<script>ran.push("innerHTML")</script>';
const range = document.createRange();
range.selectNodeContents(host);
host.appendChild(range.createContextualFragment('<script>ran.push("contextual")</script>'));
report({ check: 'scripts', ran });
host.innerHTML = '<Span/>';
host.firstChild.insertAdjacentHTML('afterend', '<em>two</em><m:mark/>');
host.lastChild.outerHTML = '<m:last>end</m:last>';
let adjacentError = 'none';
try { host.firstChild.insertAdjacentHTML('beforeend', '<a></b>'); } catch (e) { adjacentError = e.name; }
report({ check: 'adjacent', names: [...host.childNodes].map((node) => node.nodeName),
         error: adjacentError });
]]></script></body></html>`;

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'application/xhtml+xml' });
  response.end(xmlDocument);
});

const kept = [];
app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const view = create({});
    kept.push(view);
    let seen = 0;
    view.on('page-log-report', (event, level, text) => {
      print(JSON.parse(text));
      if (++seen === 4) {
        server.close();
        app.quit();
      }
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/doc.xhtml`);
  });
});
