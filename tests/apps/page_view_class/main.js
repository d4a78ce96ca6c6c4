// The page-view class as scripts see it on live views: its common members come first; a view
// equals itself; assigning to an accessor changes nothing; the list ignores extra arguments and
// the finder refuses a string; the kept no-operation member takes anything; destroy() leaves an
// empty shell; a path granted to the page's process must be an absolute file path without parent
// steps; the embedded-pages module takes live views only and a second removal does nothing; a
// view may destroy itself in its own event; downloadURL starts an item of the session.
'use strict';
const { app } = process._linkedBinding('application');
const { create, fromId, listLivePageViews } = process._linkedBinding('page_view');
const { fromPartition } = process._linkedBinding('partition');
const { addGuest, removeGuest } = process._linkedBinding('embedded_pages');
const print = (record) => console.log(JSON.stringify(record));
const refusal = (run) => {
  try {
    const result = run();
    return result === undefined ? 'none' : result;
  } catch (error) {
    return `${error.constructor.name}: ${error.message}`;
  }
};

app.on('ready', () => {
  const view = create({});
  const guest = create({});
  const names = Object.getOwnPropertyNames(Object.getPrototypeOf(view));
  const before = { id: view.id, session: view.session };
  print({
    common: names.filter((name) => name !== 'constructor').slice(0, 2),
    equalSelf: view.equal(view),
    equalOther: view.equal(guest),
    noOperation: refusal(() => view.noOperationKeptForOldUsers(1, 'a', {}, null, view)),
    assignId: refusal(() => { view.id = 99; }),
    assignSession: refusal(() => { view.session = null; }),
    unchanged: view.id === before.id && view.session === before.session,
    listed: listLivePageViews(1, 'extra').length,
    findText: refusal(() => fromId(String(view.id))),
  });
  // A session object given as an option is the view's session; anything else under that option
  // falls back to the partition name.
  const named = fromPartition('named');
  const given = create({ session: named, embedder: view });
  const fallback = create({ session: {}, partition: 'named' });
  print({ sessionGiven: given.session === named, sessionFallback: fallback.session === named });
  given.destroy();
  fallback.destroy();

  print({
    grants: [
      '/tmp/kiln-granted',
      'file:///tmp/kiln-granted/a.txt',
      'file:///tmp/x%2F..%2F..%2Fetc%2Fpasswd',
      'file://server/share/a',
      'http://127.0.0.1/a',
    ].map((url) => refusal(() => view.grantPathToProcess(url))),
    noAddress: refusal(() => view.downloadURL('not a url')),
  });

  print({
    added: refusal(() => addGuest(7, 1, view, guest, { zoomFactor: 2, plugins: true })),
    plain: refusal(() => addGuest(8, 1, view, {}, {})),
    missing: refusal(() => addGuest(8, 1, view)),
    removed: refusal(() => removeGuest(view, 7)),
    again: refusal(() => removeGuest(view, 7)),
    never: refusal(() => removeGuest(view, 12345)),
  });

  // Registered and then destroyed without a removal: its page takes its registration with it.
  addGuest(8, 2, view, guest, {});
  const id = guest.id;
  print({
    destroyed: [guest.isDestroyed(), refusal(() => guest.destroy()), guest.isDestroyed()],
    found: fromId(id),
    member: refusal(() => guest.address()),
    twice: refusal(() => guest.destroy()),
    guestGone: refusal(() => addGuest(9, 1, view, guest, {})),
  });
  // A load in the other view lets the destroyed page's teardown finish before the quit. Then
  // downloadURL hands the address to the view's session, which announces the item; cancelling it
  // there means no request is ever made.
  view.once('load-finished', () => {
    view.session.once('item-starting', (event, item) => {
      event.preventDefault();
      print({ itemStarting: typeof item, sender: event.sender === view.session });
      app.quit();
    });
    view.downloadURL('http://127.0.0.1:1/file.bin');
  });
  // A view may destroy itself from inside one of its own events.
  const closer = create({});
  closer.once('load-finished', () => {
    closer.destroy();
    print({ destroyedInItsEvent: closer.isDestroyed() });
    view.navigate('data:text/html,<title>after</title>');
  });
  closer.navigate('data:text/html,<title>closer</title>');
});
