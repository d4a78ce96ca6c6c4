// A page from a loopback server reads a video's time ranges, its media fragment start and its
// controlsList, and its frames open a media resource and plain text on their own; the page posts
// what it finds, one record a line. Then the view itself opens the media address: the standalone
// document's video shows the stand-in player's frame colour in the capture.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');
const print = (record) => console.log(JSON.stringify(record));

const page = `<!doctype html><body style="margin:0">
<video id=clip src="v.webm?duration=30#t=10,20"></video>
<iframe id=media src="clip.webm"></iframe><iframe id=text src="notes.txt"></iframe>
<script>
const post = (...values) => pageChannel.post('page', ...values);
const ranges = (list) => Array.from({ length: list.length }, (_, i) => [list.start(i), list.end(i)]);
const thrown = (run) => { try { run(); return 'none'; } catch (error) { return error.name; } };
// An element's tree: tag(children), elements only.
const tree = (node) => {
  const kids = [...node.children];
  return kids.length ? node.localName + '(' + kids.map(tree).join(',') + ')' : node.localName;
};

const clip = document.getElementById('clip');
post('before load', clip.buffered.length, clip.seekable.length, clip.played.length,
     thrown(() => clip.played.start(0)));
clip.controlsList.add('nodownload', 'nofullscreen');
post('controls list', clip.getAttribute('controlslist'), clip.controlsList.length,
     clip.controlsList.supports('noremoteplayback'), clip.controlsList.supports('nodownloads'),
     thrown(() => clip.controlsList.add('')));
clip.controlsList = 'noremoteplayback';
post('controls list set', clip.controlsList.value, clip.controlsList.contains('nodownload'));

clip.addEventListener('seeked', () => {
  post('fragment start', clip.currentTime, clip.duration, ranges(clip.buffered),
       ranges(clip.seekable), clip.seekable.end(0) === 30, thrown(() => clip.seekable.end(1)));
  clip.addEventListener('timeupdate', function listener() {
    if (clip.currentTime <= 10.1) return;
    clip.removeEventListener('timeupdate', listener);
    const played = ranges(clip.played);
    clip.pause();
    post('played', played.length, played[0][0], played[0][1] > 10, played[0][1] < 20);
    check();
  });
  clip.play();
}, { once: true });

// The frames opened their addresses before the window's load.
const loaded = new Promise((resolve) => addEventListener('load', resolve));
async function check() {
  await loaded;
  const doc = document.getElementById('media').contentDocument;
  const video = doc.querySelector('video');
  post('media document', tree(doc.documentElement), doc.compatMode, video.controls, video.autoplay, doc.querySelector('source').type,
       doc.querySelector('source').src.endsWith('/clip.webm'));
  const textDoc = document.getElementById('text').contentDocument;
  post('text document', tree(textDoc.documentElement), textDoc.compatMode,
       textDoc.querySelector('pre').textContent.replace(/\\n/g, '|'));
  post('done');
}
</script>`;

const server = http.createServer((request, response) => {
  const path = request.url.split('?')[0];
  if (path === '/clip.webm') {
    response.writeHead(200, { 'Content-Type': 'video/webm' });
    response.end(Buffer.from([0x1a, 0x45, 0xdf, 0xa3, 0x00, 0x01, 0x02]));
  } else if (path === '/notes.txt') {
    response.writeHead(200, { 'Content-Type': 'text/plain' });
    response.end('<b>bold?</b> & more\nsecond line\n');
  } else {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(page);
  }
});

const kept = [];

function colourAt(shot, x, y) {
  const { width } = shot.getSize();
  const bytes = shot.toBitmap();
  const at = (y * width + x) * 4;
  const hex = (value) => value.toString(16).padStart(2, '0');
  return '#' + hex(bytes[at + 2]) + hex(bytes[at + 1]) + hex(bytes[at]);
}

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
    const base = `http://127.0.0.1:${server.address().port}/`;
    let finished = false;
    view.once('page-process-closed', (event, code) => {
      if (finished) return;
      print({ gone: code });
      app.quit();
    });
    view.on('page', (event, ...values) => {
      print(values);
      if (values[0] !== 'done') return;
      // The view opens the media address itself: its video (320 x 240, centred across the view)
      // shows the stand-in player's frame once it has data; the margin beside it stays white. A
      // capture taken before is taken again a little later, a few dozen times at most.
      view.navigate(base + 'clip.webm');
      let attempts = 0;
      const shoot = () => view.captureView((shot) => {
        const colour = colourAt(shot, 192, 120);
        attempts += 1;
        if (colour !== '#3080c0' && attempts < 50) {
          setTimeout(shoot, 100);
          return;
        }
        print({ standalone: colour, margin: colourAt(shot, 4, 120) });
        finished = true;
        server.close();
        app.quit();
      });
      view.once('load-finished', () => shoot());
    });
    view.navigate(base);
  });
});
