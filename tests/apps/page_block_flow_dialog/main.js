// A running page prints one line of answers, each check by name. A modal dialog 100 x 50 whose
// page style frees its top and bottom (both auto) is centred by layout in the 600px viewport (at
// 275px); grown to 150px tall it keeps that top; closed and shown again it is centred at its new
// height (at 225px). An empty block between a 10px bottom margin and a 30px top margin lets them
// collapse through it: it sits 10px below the block before, the next block 30px below. An
// absolutely positioned box after a block with a 20px bottom margin starts below that margin
// (at 30px) while its parent stays 10px tall. In a 200px block, right to left, a 50px child with
// a 10px right margin starts at 140px.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<style>
body { margin: 0; font: 10px/10px sans-serif; }
dialog { padding: 0; border: none; }
dialog:modal { top: auto; bottom: auto; }
</style>
<div id=flow style="width:200px">
<div id=first style="height:10px; margin-bottom:10px"></div>
<div id=empty></div>
<div id=next style="margin-top:30px; height:10px"></div>
</div>
<div id=box style="width:100px"><div style="height:10px; margin-bottom:20px"></div>
<div id=abs style="position:absolute; width:5px; height:5px"></div></div>
<div id=rtl style="direction:rtl; width:200px"><div id=child style="width:50px; margin-right:10px; height:5px"></div></div>
<dialog id=d><div id=inner style="width:100px; height:50px"></div></dialog>
<script>
requestAnimationFrame(() => setTimeout(() => {
  const byId = (id) => document.getElementById(id);
  const top = (id) => byId(id).getBoundingClientRect().top;
  const d = byId('d');
  d.showModal();
  const centred = top('d');
  byId('inner').style.height = '150px';
  const kept = [top('d'), d.getBoundingClientRect().height];
  d.close();
  d.showModal();
  const again = top('d');
  d.close();
  const answers = {
    centred,
    kept,
    again,
    throughEmpty: [top('empty') - top('first'), top('next') - top('first')],
    outOfFlow: [top('abs') - top('box'), byId('box').offsetHeight],
    rtl: byId('child').getBoundingClientRect().left - byId('rtl').getBoundingClientRect().left,
  };
  console.log(Object.entries(answers).map(([name, answer]) => name + ':' + JSON.stringify(answer)).join(' '));
}));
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
