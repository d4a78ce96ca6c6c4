// A page from a loopback server whose rules depend on the children's order: first and last
// child, an adjacent sibling, a position from the start, an empty element. Script inserts and
// removes children and adds a sheet once the body exists; after each step the page reads the
// colours getComputedStyle gives (one letter per element: f first, l last, a after the marked
// one, n the third, e empty, x the added sheet's class, - none) and the application prints them.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');

const page = `<!doctype html><html><head><title>Child restyles</title><style>
li { color: rgb(0, 0, 0); }
li:first-child { color: rgb(1, 0, 0); }
li:last-child { color: rgb(2, 0, 0); }
li.mark + li { color: rgb(3, 0, 0); }
li:nth-child(3) { color: rgb(4, 0, 0); }
div:empty { color: rgb(5, 0, 0); }
</style></head><body><ul id="list"><li>a</li><li>b</li><li>c</li><li>d</li></ul>
<div id="box"></div><script>
const letters = { 'rgb(1, 0, 0)': 'f', 'rgb(2, 0, 0)': 'l', 'rgb(3, 0, 0)': 'a',
                  'rgb(4, 0, 0)': 'n', 'rgb(5, 0, 0)': 'e', 'rgb(6, 0, 0)': 'x' };
const list = document.getElementById('list');
const box = document.getElementById('box');
const read = () => Array.from(list.children, (item) => letters[getComputedStyle(item).color] || '-')
                       .join('') + ' ' + (letters[getComputedStyle(box).color] || '-');
const item = (text, mark) => {
  const li = document.createElement('li');
  li.textContent = text;
  if (mark) li.className = 'mark';
  return li;
};
addEventListener('load', () => {
  const steps = { start: read() };
  list.insertBefore(item('z'), list.firstElementChild);
  steps.first = read();
  list.appendChild(item('y'));
  steps.appended = read();
  list.insertBefore(item('m', true), list.children[2]);
  steps.marked = read();
  list.removeChild(list.children[2]);
  steps.unmarked = read();
  list.removeChild(list.firstElementChild);
  steps.removed = read();
  box.appendChild(document.createTextNode('text'));
  steps.filled = read();
  box.textContent = '';
  steps.emptied = read();
  const sheet = document.createElement('style');
  sheet.textContent = 'li.late { color: rgb(6, 0, 0); }';
  list.children[1].className = 'late';
  document.head.appendChild(sheet);
  steps.sheet = read();
  sheet.remove();
  steps.unsheet = read();
  console.log(JSON.stringify(steps));
});
</script></body></html>`;

const server = http.createServer((request, response) => {
  if (request.url === '/') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(page);
  } else {
    response.writeHead(404, { 'Content-Type': 'text/plain' });
    response.end('missing');
  }
});

const kept = [];
app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const window = new DesktopWindow({ title: 'Child restyles', initialWidth: 200, initialHeight: 100 });
    const view = window.pageView;
    kept.push(window, view);
    view.once('page-log-report', (event, level, text) => {
      console.log(text);
      server.close();
      app.quit();
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/`);
    window.reveal();
  });
});
