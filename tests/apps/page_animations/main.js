// A page from a loopback server, shown in a window, reads document.timeline.currentTime in two animation frames, then
// plays a new Animation() on the document timeline: it is pending after play(), its ready and
// finished promises resolve with it and its finish event fires once it finishes. A second pending
// animation is cancelled: its ready promise rejects with AbortError and the next read of ready is
// a fresh, resolved promise. Refused calls throw the errors scripts expect. The page posts each
// record and the application prints them.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');
const print = (record) => console.log(JSON.stringify(record));

const page = `<!doctype html><body>x<script>
// The timeline's time in the next animation frame, handed on from a task after it.
const frame = () => new Promise((resolve) => requestAnimationFrame(() => {
  const time = document.timeline.currentTime;
  setTimeout(() => resolve(time));
}));
const outcome = (promise, animation) => promise.then(
    (value) => 'resolved' + (value === animation ? ' with it' : ''),
    (error) => 'rejected ' + error.name);
const thrown = (run) => { try { run(); return 'none'; } catch (error) { return error.name; } };

addEventListener('load', async () => {
  const first = await frame();
  const second = await frame();
  pageChannel.post('record', {
    timeline: document.timeline.constructor.name,
    same: document.timeline === document.timeline,
    number: typeof first === 'number',
    grows: second > first,
  });

  const animation = new Animation();
  const states = [animation.playState, animation.currentTime, animation.startTime];
  const events = [];
  animation.onfinish = (event) => events.push({
    type: event.type, kind: event.constructor.name, currentTime: event.currentTime,
    timelineTime: typeof event.timelineTime,
  });
  animation.play();
  states.push(animation.playState, animation.pending);
  const ready = outcome(animation.ready, animation);
  const finished = outcome(animation.finished, animation);
  pageChannel.post('record', {
    states, ready: await ready, finished: await finished, playState: animation.playState,
    pending: animation.pending, currentTime: animation.currentTime,
    started: typeof animation.startTime, events: await frame().then(() => events),
  });

  const cancelled = new Animation(null, document.timeline);
  cancelled.play();
  const pendingReady = cancelled.ready;
  const cancelledReady = outcome(pendingReady, cancelled);
  const cancelledFinished = outcome(cancelled.finished, cancelled);
  cancelled.cancel();
  const nextReady = cancelled.ready;
  pageChannel.post('record', {
    ready: await cancelledReady, finished: await cancelledFinished,
    next: await outcome(nextReady, cancelled), fresh: nextReady !== pendingReady,
    playState: cancelled.playState, currentTime: cancelled.currentTime,
  });

  const still = new Animation();
  still.playbackRate = 0;
  pageChannel.post('record', {
    call: thrown(() => Animation()),
    effect: thrown(() => new Animation({})),
    timeline: thrown(() => new Animation(null, {})),
    finishAtRateZero: thrown(() => still.finish()),
    rate: thrown(() => { still.playbackRate = Infinity; }),
    idleTime: (still.currentTime = 500, [still.playState, still.currentTime]),
    detached: (() => {
      // A timeline of a document without a frame has no time: its animations wait, unharmed.
      const other = new Animation(null, document.implementation.createHTMLDocument('').timeline);
      other.play();
      return [other.timeline.currentTime, other.playState, other.currentTime];
    })(),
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
    let left = 4;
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
