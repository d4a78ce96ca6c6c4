// A page served from a loopback server evaluates path expressions with document.evaluate:
// results of each type (a number, a text, a boolean, the first node, a snapshot, an iterator and
// the type a result of type 0 takes), an iterator that a change of the document ends, the errors
// of a bad expression and a wrong result type, a compiled expression and a new XPathEvaluator.
// Then an XML document of two namespaces is queried with a resolver function. Each check prints
// one JSON line.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const page = `<!doctype html><body><ul id=list><li class=a>one</li><li>two</li><li class=a>three</li></ul>
<p title=note>text</p><script>
const report = (record) => console.log(JSON.stringify(record));
try {
const R = XPathResult;
const ids = (nodes) => nodes.map((n) => n.nodeType === 2 ? '@' + n.name : n.textContent);
const snapshot = document.evaluate('//LI[@class="a"] | //p/@title', document, null,
                                   R.ORDERED_NODE_SNAPSHOT_TYPE, null);
const items = [];
for (let i = 0; i < snapshot.snapshotLength; ++i) items.push(snapshot.snapshotItem(i));
const any = document.evaluate('//li', document, null, R.ANY_TYPE, null);
report({
  check: 'types',
  number: document.evaluate('count(//li) * 2', document, null, R.NUMBER_TYPE, null).numberValue,
  string: document.evaluate('normalize-space(//li[2])', document, null, R.STRING_TYPE, null)
              .stringValue,
  boolean: document.evaluate('//li[3] = "three"', document, null, R.BOOLEAN_TYPE, null)
               .booleanValue,
  first: document.evaluate('//li[last()]', document, null, R.FIRST_ORDERED_NODE_TYPE, null)
             .singleNodeValue.textContent,
  snapshot: ids(items),
  anyType: any.resultType,
  anyNumber: document.evaluate('1 div 0', document, null, 0, null).resultType,
  fromElement: document.evaluate('count(li)', document.getElementById('list'), null, 1, null)
                   .numberValue,
});
const iterator = document.evaluate('//li', document, null, R.ORDERED_NODE_ITERATOR_TYPE, null);
const firstItem = iterator.iterateNext().textContent;
const validBefore = !iterator.invalidIteratorState;
document.getElementById('list').appendChild(document.createElement('li'));
let afterChange;
try { iterator.iterateNext(); afterChange = 'no error'; } catch (e) { afterChange = e.name; }
report({ check: 'iterator', firstItem, validBefore, invalidAfter: iterator.invalidIteratorState,
         afterChange });
const errorOf = (f) => { try { f(); return 'no error'; } catch (e) {
  return e.name + (e instanceof DOMException ? ' ' + e.code : ''); } };
report({
  check: 'errors',
  syntax: errorOf(() => document.evaluate('//li[', document, null, 0, null)),
  unknownFunction: errorOf(() => document.evaluate('nope()', document, null, 0, null)),
  prefix: errorOf(() => document.evaluate('//x:li', document, null, 0, null)),
  nodesFromNumber: errorOf(() => document.evaluate('1', document, null, 7, null)),
  wrongReader: errorOf(() => document.evaluate('1', document, null, 1, null).stringValue),
  noContext: errorOf(() => document.evaluate('1', {}, null, 0, null)),
  deep: errorOf(() => document.evaluate('('.repeat(5000) + '1' + ')'.repeat(5000), document,
                                        null, 0, null)),
});
const expression = document.createExpression('string(@title)', null);
const evaluator = new XPathEvaluator();
report({
  check: 'compiled',
  title: expression.evaluate(document.querySelector('p'), R.STRING_TYPE, null).stringValue,
  evaluator: evaluator.evaluate('count(//li)', document, null, R.NUMBER_TYPE, null).numberValue,
  kinds: [expression instanceof XPathExpression, evaluator instanceof XPathEvaluator,
          snapshot instanceof XPathResult],
  resolverIsNode: document.createNSResolver(document.body) === document.body,
});
} catch (e) {
  report({ check: 'failed', error: String(e) });
}
</script></body>`;

const xmlDocument = `<?xml version="1.0" encoding="UTF-8"?>
<root xmlns="urn:x-shelf" xmlns:m="urn:x-meta"><Book m:id="b1"><Title>First</Title></Book><Book m:id="b2"><Title>Second</Title></Book>
<script xmlns="http://www.w3.org/1999/xhtml"><![CDATA[
try {
const resolve = (prefix) => ({ s: 'urn:x-shelf', m: 'urn:x-meta' })[prefix] || null;
const titles = document.evaluate('/s:root/s:Book[@m:id="b2"]/s:Title', document, resolve,
                                 XPathResult.FIRST_ORDERED_NODE_TYPE, null);
const plain = document.evaluate('count(//Book)', document, null, XPathResult.NUMBER_TYPE, null);
const names = document.evaluate('name(//*[@m:id][1]/@*)', document, document.documentElement,
                                XPathResult.STRING_TYPE, null);
console.log(JSON.stringify({ check: 'xml', title: titles.singleNodeValue.textContent,
                             unprefixed: plain.numberValue, attribute: names.stringValue }));
} catch (e) {
  console.log(JSON.stringify({ check: 'failed', error: String(e) }));
}
]]></script></root>`;

const server = http.createServer((request, response) => {
  if (request.url === '/doc.xml') {
    response.writeHead(200, { 'Content-Type': 'application/xml' });
    return response.end(xmlDocument);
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
      print(record);
      ++seen;
      if (record.check === 'failed' || seen === 5) {
        server.close();
        app.quit();
      } else if (seen === 4) {
        view.navigate(`http://127.0.0.1:${server.address().port}/doc.xml`);
      }
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/`);
  });
});
