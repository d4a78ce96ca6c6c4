// The tables of docs/page_features.md say, row by row, what a page has: elements (made by
// document.createElement as the interface the table names, not as a plain HTMLElement), CSS declarations (kept by a
// style declaration when set) and script interfaces (an expression that is not undefined). This
// loads a page, checks every row there and prints one line: how many rows were checked and
// the rows whose answer disagrees with the table (with the answer the page gave).
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');

const table = path.join(__dirname, '..', '..', '..', 'docs', 'page_features.md');
// | kind | `name` | yes or no | `interface` (elements only) |
const ROW = /^\|\s*(element|css|interface)\s*\|\s*`([^`]+)`\s*\|\s*(yes|no)\s*\|(?:\s*`([^`]+)`)?/;
const rows = fs.readFileSync(table, 'utf8').split('\n').map((line) => line.match(ROW))
  .filter(Boolean).map(([, kind, name, present, type]) =>
    ({ kind, name, present: present === 'yes', type }));

// Runs in the page: each row's answer, true when the feature is there.
function check(rows) {
  const probe = document.createElement('div');
  const answer = ({ kind, name, type }) => {
    try {
      if (kind === 'element') {
        // The element is made as its own interface, not as a plain HTMLElement.
        const own = window[type];
        return typeof own === 'function' && document.createElement(name) instanceof own;
      }
      if (kind === 'css') {
        const colon = name.indexOf(':');
        const property = name.slice(0, colon).trim();
        probe.style.cssText = '';
        probe.style.setProperty(property, name.slice(colon + 1).trim());
        return probe.style.getPropertyValue(property) !== '';
      }
      // eslint-disable-next-line no-new-func
      return typeof Function(`return (${name});`)() !== 'undefined';
    } catch (error) {
      return false;
    }
  };
  return rows.map(answer);
}

app.on('ready', () => {
  const view = create({ nodeIntegration: false });
  view.on('page-log-report', (event, level, text) => {
    if (!text.startsWith('answers ')) return;
    const answers = JSON.parse(text.slice(8));
    const disagree = [];
    rows.forEach((row, i) => {
      if (answers[i] !== row.present) {
        disagree.push(`${row.kind} ${row.name}: the page says ${answers[i] ? 'yes' : 'no'}`);
      }
    });
    console.log(JSON.stringify({ rows: rows.length, disagree }));
    app.quit();
  });
  // Served from a loopback address, so that the page has an origin of its own (storage and
  // cookies are refused to an opaque one).
  const script = `console.log('answers ' + JSON.stringify((${check})(${JSON.stringify(rows)})));`;
  const server = http.createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(`<!DOCTYPE html><title>features</title><script>${script}</script>`);
  });
  server.listen(0, '127.0.0.1', () => {
    view.navigate(`http://127.0.0.1:${server.address().port}/`);
  });
  app.on('will-quit', () => server.close());
});
