// A running page prints one line of answers, each check by name: 100px blocks each holding one
// 50px image, inline-block or inline-table aligned with the line's top or bottom (the block is
// 50px tall: nothing hangs below the box), a bottom-aligned box beside taller text-aligned
// content (it sits at the line's bottom); a float met on a line after one that had to wait below
// that line (it goes beside the waiting one, not above it); and a tall box on a line beside a
// float that starts partway down the line (the box goes beside that float, or below the floats
// when it does not fit beside them).
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const png = 'data:image/png;base64,' +
    'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC';
const page = `<style>
body { margin: 0; font: 16px sans-serif; }
.c { width: 100px; display: flow-root; }
.t { font: 10px/10px sans-serif; }
.ib { display: inline-block; width: 50px; height: 50px; }
</style>
<div class=c id=imgTop><img id=img1 style="vertical-align:top;width:50px;height:50px" src="${png}"></div>
<div class=c id=imgBottom><img id=img2 style="vertical-align:bottom;width:50px;height:50px" src="${png}"></div>
<div class=c id=ibTop><span class=ib style="vertical-align:top"></span></div>
<div class=c id=ibBottom><span class=ib style="vertical-align:bottom"></span></div>
<div class=c id=tableTop><span class=ib style="display:inline-table;vertical-align:top"></span></div>
<div class=c id=low><span style="display:inline-block;width:10px;height:40px"></span><span id=lowBox
  style="display:inline-block;vertical-align:bottom;width:10px;height:5px"></span>x</div>
<div class="c t" id=order><span style="display:inline-block;width:60px;height:5px"></span> <span id=waits style="float:left;width:50px;height:10px"></span><span
  id=next style="float:left;width:20px;height:10px"></span>yy</div>
<div class="c t" id=tall><div style="float:right;width:10px;height:15px"></div><div
  style="float:left;clear:right;width:60px;height:20px"></div><span id=tallBox
  style="display:inline-block;width:20px;height:30px"></span></div>
<div class="c t" id=wide><div style="float:right;width:10px;height:15px"></div><div
  style="float:left;clear:right;width:80px;height:20px"></div><span id=wideBox
  style="display:inline-block;width:30px;height:30px"></span></div>
<script>
const images = [...document.images];
let waiting = images.length;
for (const image of images) image.onload = image.onerror = () => { if (--waiting === 0) requestAnimationFrame(() => setTimeout(check)); };

function check() {
  const byId = (id) => document.getElementById(id);
  const rect = (id) => byId(id).getBoundingClientRect();
  const at = (id, within) => [rect(id).left - rect(within).left, rect(id).top - rect(within).top];
  const answers = {
    heights: ['imgTop', 'imgBottom', 'ibTop', 'ibBottom', 'tableTop'].map((id) => byId(id).offsetHeight),
    low: [byId('low').offsetHeight, rect('lowBox').top - rect('low').top],
    order: [...at('waits', 'order'), ...at('next', 'order')],
    tall: at('tallBox', 'tall'),
    wide: at('wideBox', 'wide'),
  };
  console.log(Object.entries(answers).map(([name, answer]) => name + ':' + JSON.stringify(answer)).join(' '));
}
</script>`;

// Layout answers come from a shown page: the view sits in a window.
const kept = [];
app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 400, initialHeight: 600 });
  const container = new PageViewContainer();
  container.setPlacement({ x: 0, y: 0, width: 400, height: 600 });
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
