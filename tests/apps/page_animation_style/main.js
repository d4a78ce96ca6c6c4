// A page from a loopback server reads getComputedStyle() of elements with animation and
// transition declarations: the values come from the style's computed lists (units made seconds,
// lists kept whole, defaults where nothing was declared), inherit copies the parent's lists, and
// a change of animation-timing-function alone shows in the next read. The page posts one record
// and the application prints it.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');
const print = (record) => console.log(JSON.stringify(record));

const page = `<!doctype html>
<style>
  #lists { animation-name: spin, slide; animation-duration: 2s, 250ms;
           animation-iteration-count: infinite; animation-direction: alternate;
           transition-duration: 0.5s, 250ms; transition-property: opacity, left; }
  #short { animation: 3s ease-in 1s 2 reverse both paused fade;
           transition: width 100ms linear; }
  #parent { animation-name: outer; transition-duration: 4s; }
  #child { animation-name: inherit; transition-duration: inherit; }
</style>
<div id=lists></div><div id=short></div><div id=plain></div>
<div id=parent><div id=child></div></div>
<script>
addEventListener('load', () => {
  const read = (id) => {
    const style = getComputedStyle(document.getElementById(id));
    return [style.animationName, style.animationDuration, style.animationTimingFunction,
            style.transitionDuration, style.transitionProperty];
  };
  const record = {
    lists: read('lists'), short: read('short'), plain: read('plain'), child: read('child'),
    counts: getComputedStyle(document.getElementById('lists')).animationIterationCount,
    fill: getComputedStyle(document.getElementById('short')).animationFillMode,
  };
  const lists = document.getElementById('lists');
  lists.style.animationTimingFunction = 'steps(4, start)';
  record.eased = getComputedStyle(lists).animationTimingFunction;
  lists.style.animationDuration = 'nonsense';
  record.refused = getComputedStyle(lists).animationDuration;
  pageChannel.post('record', record);
});
</script>`;

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(page);
});

const kept = [];

app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const window = new DesktopWindow({ initialWidth: 400, initialHeight: 300 });
    const container = new PageViewContainer();
    const client = window.getClientBounds();
    container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
    window.setAttachedView(container);
    window.reveal();
    const view = container.pageView;
    kept.push(window, container, view);
    // A page process that ends early fails the run here rather than hanging.
    let done = false;
    view.once('page-process-closed', (event, code) => {
      if (done) return;
      print({ gone: code });
      app.quit();
    });
    view.on('record', (event, record) => {
      done = true;
      print(record);
      server.close();
      app.quit();
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/`);
  });
});
