// A page from a loopback server, shown in a window, animates two elements with element.animate.
// In two animation frames it reads the computed opacity of one (it differs between the frames and
// equals the value the animation's current time gives) and the offsetLeft of a positioned box
// whose left is animated (the box moves). Once the animations finish, their finish events have
// fired and both elements are back at their own values. The page posts each record and the
// application prints them.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');
const print = (record) => console.log(JSON.stringify(record));

const page = `<!doctype html><body style="margin: 0">
<div id=fade style="width: 20px; height: 20px; background: blue"></div>
<div id=box style="position: absolute; left: 0; top: 40px; width: 20px; height: 20px"></div>
<script>
// What the frame shows, read in an animation frame.
const sample = (fading) => ({
  opacity: Number(getComputedStyle(fade).opacity),
  expected: fading.currentTime / 1000,
  left: box.offsetLeft,
  computedLeft: getComputedStyle(box).left,
});
const frame = (read) => new Promise((resolve) => requestAnimationFrame(() => resolve(read())));

addEventListener('load', async () => {
  const events = [];
  const fading = fade.animate([{opacity: 0}, {opacity: 1}], 1000);
  const moving = box.animate([{left: '0px'}, {left: '200px'}], {duration: 1000});
  fading.onfinish = (event) => events.push('fade ' + event.type);
  moving.addEventListener('finish', (event) => events.push('box ' + event.type));
  const first = await frame(() => sample(fading));
  // A later frame, a little more than a tenth of a second on.
  let second = first;
  const until = performance.now() + 120;
  while (performance.now() < until || second.opacity === first.opacity) {
    second = await frame(() => sample(fading));
    if (fading.playState === 'finished') break;
  }
  const close = (s) => Math.abs(s.opacity - s.expected) < 0.01;
  pageChannel.post('record', {
    boxMoves: second.left > first.left,
    effect: fading.effect.constructor.name,
    inBetween: second.opacity > 0 && second.opacity < 1,
    leftMatches: Math.abs(parseFloat(second.computedLeft) - second.left) < 1,
    opacityChanges: second.opacity > first.opacity,
    opacityFollowsTime: close(first) && close(second),
    target: fading.effect.target === fade,
  });
  await Promise.all([fading.finished, moving.finished]);
  await frame(() => null);
  pageChannel.post('record', {
    events: events.sort(),
    left: box.offsetLeft,
    opacity: getComputedStyle(fade).opacity,
  });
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
