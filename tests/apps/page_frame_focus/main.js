// A page from a loopback server holds an input and an iframe with an input of its own. Once
// loaded it moves the focus into the frame and back, and reports what document.activeElement
// says at each step: the body at first, the iframe element while the frame's input has the
// focus (the frame's document itself answers its input), the page's input afterwards, while the
// frame's document keeps its own focused input.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');

const page = `<!doctype html><html><head><title>Frame focus</title></head><body>
<input id=top><iframe id=child srcdoc="<input id=inside>"></iframe><script>
addEventListener('load', () => {
  const child = document.getElementById('child');
  const inside = child.contentDocument.getElementById('inside');
  const steps = { start: document.activeElement === document.body };
  inside.focus();
  steps.owner = document.activeElement === child;
  steps.inner = child.contentDocument.activeElement === inside;
  document.getElementById('top').focus();
  steps.back = document.activeElement.id;
  steps.innerKept = child.contentDocument.activeElement === inside;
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
    const window = new DesktopWindow({ title: 'Frame focus', initialWidth: 300, initialHeight: 200 });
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
