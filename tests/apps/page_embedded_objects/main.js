// A running page prints one line of answers, each check by name, so a failing one shows which:
// an object of type image/png (a 30 x 20 image) lays out at the image's size, fires load and holds
// the window's load event back until then, and gives its fallback text no box; one whose image is
// broken fires error and shows its fallback; an object of an unknown type fires one error event and lays its fallback
// text out; an embed with width and height attributes takes that size, one without them the
// default object size (300 x 150); an embed of the embedded-page type gets a container under its
// instance id, whose resize watcher hears the element's new size; both interfaces are their own.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const png = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAB4AAAAUCAYAAACaq43EAAAAJElEQVR4nO3NoQEA' +
            'AAjAoP3/tJ5hkECmqbmQWCwWi8Vi8Z94AQyxq40cX+LcAAAAAElFTkSuQmCC';
const page = `<style>body { margin: 0; }</style>
<object id="image" data="${png}" type="image/png" onload="window.imageLoads = 1"
  ><span id="hidden">not shown</span></object>
<object id="broken" data="data:image/png;base64,AAAA" type="image/png"
  onerror="window.brokenErrors = (window.brokenErrors || 0) + 1"><span id="brokenFallback">broken</span></object>
<object id="unknown" data="movie.unknown" type="application/x-unknown" onerror="window.errors = (window.errors || 0) + 1"
  ><span id="fallback">shown instead</span></object>
<embed id="sized" type="application/x-unknown" width="120" height="40">
<embed id="unsized" type="application/x-unknown">
<embed id="guest" type="application/x-kiln-embedded-page" instanceid="7" width="200" height="100">
<script>
// The window's load event waits for the object's image.
window.addEventListener('load', () => {
  window.imageAtLoad = document.getElementById('image').getBoundingClientRect().width;
  requestAnimationFrame(() => setTimeout(check));
});

function check() {
  const byId = (id) => document.getElementById(id);
  // The embedded page's container passes each new size of its element to the watcher of its id.
  let resized = 'none';
  process._linkedBinding('document_frame').currentFrame.watchEmbeddedResize(7, (size) => {
    resized = size.width + 'x' + size.height;
  });
  byId('guest').setAttribute('width', '250');
  let waited = 0;
  const waitForResize = () => {
    if (resized !== 'none' || ++waited >= 120) return report(resized);
    requestAnimationFrame(waitForResize);
  };
  requestAnimationFrame(waitForResize);
}

function report(resized) {
  const byId = (id) => document.getElementById(id);
  const size = (id) => {
    const box = byId(id).getBoundingClientRect();
    return box.width + 'x' + box.height;
  };
  const answers = {
    objectInterface: Object.prototype.toString.call(byId('image')),
    embedInterface: Object.prototype.toString.call(byId('sized')),
    image: size('image'),
    imageAtLoad: window.imageAtLoad,
    imageLoads: window.imageLoads,
    imageFallback: size('hidden'),
    errors: window.errors,
    fallbackShown: byId('fallback').getBoundingClientRect().width > 0,
    brokenErrors: window.brokenErrors,
    brokenFallbackShown: byId('brokenFallback').getBoundingClientRect().width > 0,
    sized: size('sized'),
    unsized: size('unsized'),
    guest: size('guest'),
    resized,
  };
  console.log(Object.entries(answers).map(([name, answer]) => name + ':' + answer).join(' '));
}
</script>`;

// Layout answers come from a shown page: the view sits in a window.
const kept = [];
app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 800, initialHeight: 400 });
  const container = new PageViewContainer();
  container.setPlacement({ x: 0, y: 0, width: 800, height: 400 });
  window.setAttachedView(container);
  window.reveal();
  const view = container.pageView;
  kept.push(window, container, view);
  view.once('page-log-report', (event, level, text) => {
    console.log(text);
    app.quit();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
