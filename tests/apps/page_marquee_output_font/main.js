// A page from a loopback server, shown in a window, holds a marquee, a form with an output
// element and a few font elements. In animation frames it reads where the marquee's content is
// (it moves between two frames, and stays put once marquee.stop() ran); it sets the output's
// value and resets the form (the default text comes back); and it compares the computed font
// sizes of font elements with those of the absolute keywords their size stands for (+2 is
// x-large, 9 and an overlong digit run clamp to the largest, -9 to the smallest). The page posts
// each record and the application prints them.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');
const print = (record) => console.log(JSON.stringify(record));

const page = `<!doctype html><body style="margin: 0">
<marquee id=m style="display: block; width: 200px; height: 20px" scrollamount=30 scrolldelay=20
  truespeed><span id=content>moving words</span></marquee>
<form id=f><output id=o name=result for="a b">5</output></form>
<font id=plus size=+2>plus</font><span id=xl style="font-size: x-large">x</span>
<font id=nine size=9>nine</font><font id=seven size=7>seven</font>
<font id=overlong size=99999999999999>overlong</font>
<font id=minus size=-9>minus</font><span id=xs style="font-size: x-small">x</span>
<script>
const where = () => content.getBoundingClientRect().left;
const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(where())));

addEventListener('load', async () => {
  const first = await frame();
  let second = first;
  for (let i = 0; i < 60 && second === first; ++i) second = await frame();
  m.stop();
  const stopped = await frame();
  await frame();
  await frame();
  const later = await frame();
  pageChannel.post('record', {
    kind: m.constructor.name,
    moves: second !== first,
    leftward: second < first,
    staysAfterStop: later === stopped,
    amount: m.scrollAmount,
    loop: m.loop,
  });

  const before = [o.value, o.defaultValue, o.type, o.htmlFor.length, o.willValidate];
  o.value = '42';
  const set = [o.value, o.textContent, o.defaultValue];
  f.reset();
  const reset = [o.value, o.defaultValue];
  o.htmlFor = 'c';
  pageChannel.post('record', {
    kind: o.constructor.name, before, set, reset, forAttribute: o.getAttribute('for'),
  });

  const size = (element) => getComputedStyle(element).fontSize;
  pageChannel.post('record', {
    plusIsXLarge: size(plus) === size(xl),
    nineClamps: size(nine) === size(seven),
    overlongClamps: size(overlong) === size(seven),
    minusClamps: size(minus) === size(xs),
    larger: parseFloat(size(plus)) > parseFloat(getComputedStyle(document.body).fontSize),
    kind: plus.constructor.name,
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
    let left = 3;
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
