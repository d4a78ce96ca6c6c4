// A page from a loopback server, shown in a window, animates its elements from its style sheet.
// A class change turns the opacity of #fade from 1 to 0 under `transition: opacity 0.5s`: in the
// frames that follow the computed opacity lies between the two values, and transitionend fires
// once, naming the property and the duration. #slider runs `animation: slide 1s` of a keyframes
// rule: its computed left changes between two frames, and animationstart and animationend fire.
// The page posts each record and the application prints them.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');
const print = (record) => console.log(JSON.stringify(record));

const page = `<!doctype html><style>
#fade { width: 20px; height: 20px; background: blue; opacity: 1; transition: opacity 0.5s linear }
#fade.faded { opacity: 0 }
@keyframes slide { from { left: 0px } to { left: 200px } }
#slider { position: absolute; top: 40px; left: 0; width: 20px; height: 20px }
#slider.running { animation: slide 1s linear }
</style><body style="margin: 0">
<div id=fade></div><div id=slider></div>
<script>
// What \`read\` gives in the next animation frame, handed on from a task after it.
const frame = (read) => new Promise((resolve) => requestAnimationFrame(() => {
  const value = read();
  setTimeout(() => resolve(value));
}));
const describe = (event) => [event.type, event.propertyName || event.animationName,
                             event.elapsedTime, event.target.id].join(' ');

addEventListener('load', async () => {
  const events = [];
  const ended = new Promise((resolve) => fade.addEventListener('transitionend', (event) => {
    events.push(describe(event));
    resolve();
  }));
  await frame(() => null);
  fade.classList.add('faded');
  const opacities = [];
  let seen = 0;
  while (opacities.length < 200) {
    const opacity = Number(await frame(() => getComputedStyle(fade).opacity));
    opacities.push(opacity);
    if (opacity > 0 && opacity < 1) ++seen;
    if (opacity === 0 && seen > 0) break;
  }
  await ended;
  await frame(() => null);
  pageChannel.post('record', {
    events,
    falls: opacities.every((value, i) => i === 0 || value <= opacities[i - 1]),
    inBetween: seen > 0,
    opacity: getComputedStyle(fade).opacity,
  });

  const heard = [];
  const done = new Promise((resolve) => {
    for (const type of ['animationstart', 'animationend']) {
      slider.addEventListener(type, (event) => {
        heard.push(describe(event));
        if (type === 'animationend') resolve();
      });
    }
  });
  slider.classList.add('running');
  const first = await frame(() => getComputedStyle(slider).left);
  let second = first;
  for (let i = 0; i < 200 && second === first; ++i) {
    second = await frame(() => getComputedStyle(slider).left);
  }
  await done;
  pageChannel.post('record', {
    events: heard,
    moves: parseFloat(second) > parseFloat(first),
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
