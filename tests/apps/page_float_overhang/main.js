// A running page prints one line of answers, each check by name: a 60px left float in a 20px
// block hangs out of it; the next block's line starts beside the float (at 50px), and so does a
// line two blocks deep in the block after; a block with clear: left starts below the float (at
// 60px). An overflow: auto box 50px tall reads as tall as its absolutely positioned child
// reaches (30px + 100px) and as its grandchild positioned inside a static block (20px + 90px);
// a float hanging out of a child of a scrolling box makes it scroll that far (120px). A block
// 20px tall whose child holds a 60px float beside 80px of content lets the float hang out: the
// next block's line starts beside it (at 50px). In a 200 x 100 relatively positioned box, a box
// placed by right: 10px and bottom: 20px sits at (160, 40), and one between left: 0 and right: 0
// with auto margins is centred (at 50px).
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<style>
body { margin: 0; font: 10px/10px sans-serif; }
#flow { width: 200px; }
.sc { overflow: auto; width: 100px; height: 50px; position: relative; }
</style>
<div id=flow>
<div id=short style="height:20px"><div style="float:left;width:50px;height:60px"></div>a</div>
<div id=next><span id=nextText>b</span></div>
<div><div><span id=deepText>c</span></div></div>
<div id=cleared style="clear:left">d</div>
</div>
<div class=sc id=absChild><div style="position:absolute;top:30px;width:10px;height:100px"></div></div>
<div class=sc id=absDeep><div><div style="position:absolute;top:20px;width:10px;height:90px"></div></div></div>
<div id=lower style="width:200px"><div style="height:20px"><div><div style="float:left;width:50px;height:60px"></div><div style="height:80px"></div></div></div>
<div><span id=lowerText>e</span></div></div>
<div id=frame style="position:relative;width:200px;height:100px">
<div id=placed style="position:absolute;right:10px;bottom:20px;width:30px;height:40px"></div>
<div id=centred style="position:absolute;left:0;right:0;width:100px;height:10px;margin:0 auto"></div></div>
<div class=sc id=hanging><div style="height:10px"><div style="float:left;width:10px;height:120px"></div></div></div>
<script>
requestAnimationFrame(() => setTimeout(() => {
  const byId = (id) => document.getElementById(id);
  const rect = (id) => byId(id).getBoundingClientRect();
  const at = (id) => [rect(id).left - rect('flow').left, rect(id).top - rect('flow').top];
  const answers = {
    shortHeight: byId('short').offsetHeight,
    beside: [at('nextText')[0], at('next')[1]],
    deep: at('deepText')[0],
    cleared: at('cleared'),
    scrollHeights: ['absChild', 'absDeep', 'hanging'].map((id) => byId(id).scrollHeight),
    lower: rect('lowerText').left - rect('lower').left,
    placed: [byId('placed').offsetLeft, byId('placed').offsetTop],
    centred: byId('centred').offsetLeft,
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
