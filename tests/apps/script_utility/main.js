// Collections reported across the page's channel: the main process watches one object twice for
// its page view and the page watches one object twice for the main process; each side forces a
// collection and the other side hears two messages carrying the ids. Run with
// --test-collect-garbage, which the pages get too.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const util = process._linkedBinding('script_utility');
const print = (record) => console.log(JSON.stringify(record));

const page = `<html><body><script>
const util = process._linkedBinding('script_utility');
const heard = [];
pageChannel.on('kiln:main-process-object-collected', (event, id) => {
  heard.push(id);
  if (heard.length === 2) pageChannel.post('page-heard', heard.sort());
});
pageChannel.on('watch', () => {
  (() => { const o = {}; util.notifyViaHost(o, 9); util.notifyViaHost(o, 10); })();
  process._collectGarbageForTesting();
});
pageChannel.post('ready');
</script></body></html>`;

app.on('ready', () => {
  const view = create({});
  const fromPage = [];
  view.on('kiln:remote', (event, notice, id) => {
    fromPage.push(`${notice}:${id}`);
    if (fromPage.length === 2) {
      print({ mainHeard: fromPage.sort() });
      app.quit();
    }
  });
  view.on('page-heard', (event, ids) => {
    print({ pageHeard: ids });
    view.relay(false, 'watch', []);
  });
  view.once('ready', () => {
    (() => {
      const o = {};
      util.notifyViaPageView(o, 7, view);
      util.notifyViaPageView(o, 8, view);
    })();
    process._collectGarbageForTesting();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
