// The page view's font preferences reach the engine of its page process. The same page is shown
// in a view made without preferences and in one made with a default size of 20, a monospace size
// of 10, a minimum size of 12 and a fixed-width face as the standard family. Each page prints one
// line: the computed sizes of text without a size, of a keyword size, of monospace text, of text
// asked for at 5px, and whether "iiii" is as wide as "WWWW" in text without a family (true only
// in a fixed-width face).
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<style>
body { margin: 0; }
span { white-space: pre; }
#large { font-size: large; }
#tiny { font-size: 5px; }
</style><div id="plain">x</div><div id="large">x</div><code id="code">x</code>
<div id="tiny">x</div><span id="narrow">iiii</span><br><span id="wide">WWWW</span><script>
requestAnimationFrame(() => setTimeout(() => {
  const size = (id) => getComputedStyle(document.getElementById(id)).fontSize;
  const width = (id) => document.getElementById(id).getBoundingClientRect().width;
  const answers = {
    plain: size('plain'), large: size('large'), code: size('code'), tiny: size('tiny'),
    fixedWidth: width('narrow') > 0 && width('narrow') === width('wide'),
  };
  console.log(Object.entries(answers).map(([name, answer]) => name + ':' + answer).join(' '));
}));
</script>`;

const kept = [];
function show(name, pageOptions) {
  return new Promise((resolve) => {
    const window = new DesktopWindow({ initialWidth: 400, initialHeight: 300 });
    const container = new PageViewContainer({ pageOptions });
    container.setPlacement({ x: 0, y: 0, width: 400, height: 300 });
    window.setAttachedView(container);
    window.reveal();
    const view = container.pageView;
    kept.push(window, container, view);
    view.once('page-log-report', (event, level, text) => resolve(name + ' ' + text));
    view.navigate('data:text/html,' + encodeURIComponent(page));
  });
}

app.on('ready', async () => {
  console.log(await show('default', {}));
  console.log(await show('preferred', {
    defaultFontSize: 20, defaultMonospaceFontSize: 10, minimumFontSize: 12,
    defaultFontFamily: { standard: 'DejaVu Sans Mono' },
  }));
  app.quit();
});
