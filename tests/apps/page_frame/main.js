// A page's script drives its own frame through the document frame module in a real page process
// and reports over its channel: the zoom factor the main side answers (the page view's level
// after it applied the requested one), the first completion value of scripts run in the page
// (none for a script without a result or one that throws), the refusal of a spell-check
// provider without checkWords and of members called with arguments of the wrong type, and the
// calls that take effect quietly: scheme privileges granted, caches purged (their figures are
// empty after it), a resize watcher for an id that no embedded page holds. The page's
// first script also reads the page values the main side set before the view was made: they
// reach the page process before any of its scripts runs.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const framePage = `<html><head><title>frame</title></head><body><script>
pageChannel.post('pageValues', process.readPagePreferencesFromMain());
const { currentFrame: frame, DocumentFrame } = process._linkedBinding('document_frame');
const refusal = (run) => {
  try { run(); return 'none'; } catch (error) { return error.constructor.name + ': ' + error.message; }
};
const round = (value) => Math.round(value * 1000) / 1000;
const applied = frame.applyZoomFactor(1.44);
pageChannel.post('zoom', round(applied), round(frame.currentZoomLevel()),
                 round(frame.applyZoomLevel(-1)), round(frame.currentZoomFactor()));
pageChannel.post('refusals',
                 refusal(() => frame.useSpellChecker('en-US', true, {})),
                 refusal(() => frame.useSpellChecker('en-US', true, { checkWords: () => true })),
                 refusal(() => frame.applyZoomLevel('big')),
                 refusal(() => new DocumentFrame().purgeCaches()),
                 refusal(() => frame.grantSchemePrivileges('app-data', { allowFetch: false })),
                 refusal(() => frame.grantSchemePrivileges('app-all')),
                 refusal(() => frame.purgeCaches()),
                 refusal(() => frame.purgeCaches(1)),
                 refusal(() => frame.watchEmbeddedResize(99, () => {})),
                 refusal(() => frame.watchEmbeddedResize('id', () => {})));
// The caches' figures after the purge: every kind empty.
const usage = frame.cacheUsage();
pageChannel.post('cachesAfterPurge',
                 Object.keys(usage).every((kind) => usage[kind].count === 0 && usage[kind].bytes === 0));
const values = [];
frame.runScriptInPage('undefined', (value) => values.push('undefined ran: ' + String(value)));
frame.runScriptInPage('throw new Error("no")', () => values.push('thrown'));
frame.runScriptInPage('6 * 7', (value) => values.push(value));
frame.runScriptInPage('"last"', true, (value) => {
  values.push(value);
  pageChannel.post('ran', values);
});
</script></body></html>`;

const { createPageValueSet } = process._linkedBinding('page_value_set');
const pageValues = createPageValueSet();
pageValues.remove(pageValues.add({ theme: 'light' }));
pageValues.add({ theme: 'dark', sizes: [1, 2] });

// The view's inspector connection talks to its page's inspection target: a reply comes back to
// the callback of its command, under the command's id; a second connect is refused while the
// first is attached; disconnect emits once with the normal reason.
const inspect = (view) => {
  const connection = view.inspector;
  const record = { same: connection === view.inspector };
  connection.on('disconnect', (event, reason) => {
    record.disconnect = reason;
    record.connectedAfter = connection.isConnected();
    print({ inspector: record });
    app.quit();
  });
  connection.connect();
  try { connection.connect(); } catch (error) { record.again = error.message; }
  record.connected = connection.isConnected();
  connection.send('Kiln.first');
  connection.send('Kiln.ping', { depth: 1 }, (error, result) => {
    record.reply = [error.code, error.message, Object.keys(result).length];
    connection.disconnect();
  });
};

app.on('ready', () => {
  const view = create({});
  view.on('pageValues', (event, values) => print({ pageValues: values }));
  view.on('zoom', (event, ...zoom) => print({ zoom }));
  view.on('refusals', (event, ...refusals) => print({ refusals }));
  view.on('cachesAfterPurge', (event, empty) => print({ cachesAfterPurge: empty }));
  view.on('ran', (event, values) => {
    print({ values });
    inspect(view);
  });
  view.navigate('data:text/html,' + encodeURIComponent(framePage));
});
