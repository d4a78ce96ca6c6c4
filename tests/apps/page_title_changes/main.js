// Each change a script makes to the page's title after the page loaded reaches the page view as a
// title-changed event. The main side starts each step when it heard the title of the one before
// (the first once the page loaded) and prints every title it hears as a JSON line.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');

const page = `<title>first</title>
<script>
const title = () => document.querySelector('title');
const steps = [
  () => { document.title = 'later'; },
  () => { title().textContent = 'from text'; },
  () => { title().firstChild.data = 'from  data '; },
  () => { title().parentNode.removeChild(title()); },
  () => {
    const made = document.createElement('title');
    made.textContent = 'added';
    document.head.appendChild(made);
  },
];
pageChannel.on('step', (event, n) => steps[n]());
</script>`;

app.on('ready', () => {
  const view = create({});
  const steps = 5;
  let step = 0;
  let done = false;
  // A title that never arrives ends the run with what was heard rather than a hang.
  const stuck = setTimeout(() => {
    console.log(JSON.stringify({ stuck: step }));
    app.quit();
  }, 30000);
  const next = () => {
    if (step < steps) {
      view.relay(false, 'step', [step++]);
      return;
    }
    done = true;
    clearTimeout(stuck);
    app.quit();
  };
  view.on('title-changed', (event, title) => {
    console.log(JSON.stringify({ title }));
    if (step > 0) next();
  });
  view.once('load-finished', next);
  view.on('page-process-closed', (event, code) => {
    if (done) return;
    console.log(JSON.stringify({ gone: code }));
    app.quit();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
