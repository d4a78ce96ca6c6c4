// A page from a loopback server, shown in a window, animates a positioned box from its style
// sheet: `@keyframes slide` moves `left` from 0 to 200px and the box's rule says
// `animation: slide 1s linear`. In two animation frames the page reads the box's computed left
// and offsetLeft (both move, and agree); a paused second box never moves. Once the animation has
// run its second, the page reports the events it saw and the box's left (its own 0 again). A
// paragraph's ::before runs the same animation from its own rule: its computed left, read with
// getComputedStyle(p, '::before'), changes between the frames too. The page posts each record and
// the application prints them.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');
const print = (record) => console.log(JSON.stringify(record));

const page = `<!doctype html><head><style>
@keyframes slide { from { left: 0px } to { left: 200px } }
#box { position: absolute; left: 0; top: 0; width: 20px; height: 20px;
       animation: slide 1s linear }
#held { position: absolute; left: 5px; top: 40px; width: 20px; height: 20px;
        animation: slide 1s linear paused }
#tag::before { content: 'x'; position: relative; animation: slide 1s linear }
</style></head><body style="margin: 0">
<div id=box></div><div id=held></div><p id=tag style="margin-top: 80px">tag</p>
<script>
const events = [];
for (const type of ['animationstart', 'animationiteration', 'animationend']) {
  box.addEventListener(type, (event) => events.push(event.type + ' ' + event.animationName));
}
const sample = () => ({
  beforeLeft: parseFloat(getComputedStyle(tag, '::before').left),
  computedLeft: parseFloat(getComputedStyle(box).left),
  heldLeft: parseFloat(getComputedStyle(held).left),
  left: box.offsetLeft,
});
const frame = (read) => new Promise((resolve) => requestAnimationFrame(() => resolve(read())));

addEventListener('load', async () => {
  const first = await frame(sample);
  // A later frame, a little more than a tenth of a second on, with the box moved.
  let second = first;
  const until = performance.now() + 120;
  while (performance.now() < until || second.computedLeft === first.computedLeft) {
    second = await frame(sample);
    if (second.computedLeft >= 200) break;
  }
  pageChannel.post('record', {
    beforeChanges: second.beforeLeft !== first.beforeLeft,
    beforeInBetween: second.beforeLeft > 0 && second.beforeLeft < 200,
    boxMoves: second.left > first.left,
    heldStays: first.heldLeft === 0 && second.heldLeft === 0,
    inBetween: second.computedLeft > 0 && second.computedLeft < 200,
    leftChanges: second.computedLeft !== first.computedLeft,
    leftMatches: Math.abs(second.computedLeft - second.left) < 1,
  });
  // The animation's second runs out; the end event comes with a frame after it.
  const end = performance.now() + 1500;
  while (performance.now() < end && !events.some((e) => e.startsWith('animationend'))) {
    await frame(() => null);
  }
  await frame(() => null);
  pageChannel.post('record', { events, left: getComputedStyle(box).left });
});
</script>`;

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(page);
});

const kept = [];

app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    // A page shown in a window gets animation frames.
    const window = new DesktopWindow({ initialWidth: 400, initialHeight: 300 });
    const container = new PageViewContainer();
    const client = window.getClientBounds();
    container.setPlacement({ x: 0, y: 0, width: client.width, height: client.height });
    window.setAttachedView(container);
    window.reveal();
    const view = container.pageView;
    kept.push(window, container, view);
    // A page process that ends early fails the run here rather than hanging.
    let left = 2;
    view.once('page-process-closed', (event, code) => {
      if (left === 0) return;
      print({ gone: code });
      app.quit();
    });
    view.on('record', (event, record) => {
      print(record);
      if (--left === 0) {
        server.close();
        app.quit();
      }
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/`);
  });
});
