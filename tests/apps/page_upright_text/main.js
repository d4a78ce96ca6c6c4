// A shown page with three vertical-rl lines of the same monospaced text, upright, mixed and
// sideways, and lines mixing latin with ideographs, mixed and upright. The page prints one line
// of answers: each upright character advances by the same length, longer than a sideways one;
// mixed text turns latin sideways and stands ideographs upright as upright text does; a point
// along the upright text finds its span where the same point beside the sideways text finds only
// its block. The application then captures the view and reports the shape of the ink of a
// vertical bar on each line: upright it stands, sideways it lies.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const print = (record) => console.log(JSON.stringify(record));

const page = `<style>
body { margin: 0; background: white; }
div { writing-mode: vertical-rl; position: absolute; top: 0; height: 380px; width: 60px;
  font: 40px/60px 'DejaVu Sans Mono'; color: black; }
</style>
<div id=u style="left:0;text-orientation:upright"><span id=us>abc</span></div>
<div id=m style="left:70px"><span id=ms>abc</span></div>
<div id=s style="left:140px;text-orientation:sideways"><span id=ss>abc</span></div>
<div id=w style="left:210px"><span id=ws>a\u6f22\u3042</span></div>
<div id=bu style="left:280px;text-orientation:upright">|</div>
<div id=bs style="left:350px;text-orientation:sideways">|</div>
<div id=wu style="left:420px;text-orientation:upright"><span id=wus>a\u6f22\u3042</span></div>
<script>
requestAnimationFrame(() => setTimeout(() => {
  const length = (id) => document.getElementById(id).getBoundingClientRect().height;
  const upright = length('us') / 3;
  const sideways = length('ss') / 3;
  const hit = document.elementFromPoint(30, Math.round(upright * 2.5));
  const past = document.elementFromPoint(170, Math.round(upright * 2.5));
  console.log(JSON.stringify({
    uprightLonger: upright > sideways * 1.5,
    mixedLatinSideways: Math.abs(length('ms') - length('ss')) < 0.1,
    mixedIdeographsUpright: Math.abs(length('ws') - (length('wus') - upright + sideways)) < 0.1,
    hits: [hit && hit.id, past && past.id],
  }));
}));
</script>`;

// The bounds of the dark ink in the columns [x0, x1) of a captured view, as [width, height].
function inkShape(shot, x0, x1) {
  const { width } = shot.getSize();
  const bytes = shot.toBitmap();
  let left = 1e9, right = -1, top = 1e9, bottom = -1;
  for (let y = 0; y < 100; ++y) {
    for (let x = x0; x < x1; ++x) {
      const at = (y * width + x) * 4;
      if (bytes[at] < 0x80 && bytes[at + 1] < 0x80 && bytes[at + 2] < 0x80) {
        left = Math.min(left, x); right = Math.max(right, x);
        top = Math.min(top, y); bottom = Math.max(bottom, y);
      }
    }
  }
  return right < 0 ? null : [right - left + 1, bottom - top + 1];
}

const kept = [];
app.on('ready', () => {
  const window = new DesktopWindow({ title: 'Upright', initialWidth: 500, initialHeight: 400 });
  const view = window.pageView;
  kept.push(window, view);
  let reported = false;
  let done = false;
  const attempt = () => {
    if (!reported || done) return;
    view.captureView((shot) => {
      if (done) return;
      const standing = inkShape(shot, 280, 340);
      const lying = inkShape(shot, 350, 410);
      if (standing === null || lying === null) return;
      done = true;
      print({ standing: standing[1] > standing[0] * 2, lying: lying[0] > lying[1] * 2 });
      app.quit();
    });
  };
  view.once('page-log-report', (event, level, text) => {
    console.log(text);
    reported = true;
    attempt();
  });
  view.on('frame-shown', attempt);
  setTimeout(() => {
    print({ unfinished: reported });
    app.exit(1);
  }, 20000).unref();
  view.navigate('data:text/html,' + encodeURIComponent(page));
  window.reveal();
});
