// The page view's input, command, query and messaging members on a live page: input
// descriptions refused or taken, search numbers used up by failed searches too, messages to the
// page reaching its child frames only with the all-frames flag, page requests refused without a
// number, the storage query answering with an error, holder texts, grants and the flags.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));
const refusal = (run) => {
  try {
    const result = run();
    return result === undefined ? 'none' : result;
  } catch (error) {
    return `${error.constructor.name}: ${error.message}`;
  }
};

// The page and its child frame echo what they are sent on 'to-page'; 'done' ends a round.
const page = `<html><head><title>commands</title></head><body>
<script>pageChannel.on('to-page', (event, value) => pageChannel.post('echo', 'main', value));
pageChannel.on('done', () => pageChannel.post('done'));</script>
<iframe srcdoc="<script>pageChannel.on('to-page', (e, value) => pageChannel.post('echo', 'child', value))</script>"></iframe>
<script>pageChannel.post('ready')</script>
</body></html>`;

app.on('ready', () => {
  const view = create({});
  const echoes = [];
  view.on('echo', (event, from, value) => echoes.push(`${from}:${value}`));
  view.once('ready', () => {
    print({
      input: [
        refusal(() => view.pushInputEvent({ type: 'BUTTONDOWN', x: 1, y: 2 })),
        refusal(() => view.pushInputEvent({ type: 'wheel', x: 0, y: 0, scrollable: false })),
        refusal(() => view.pushInputEvent({ type: 'character', keyName: 'escape' })),
        refusal(() => view.pushInputEvent({ type: 'touchMove', x: 1, y: 2 })),
        refusal(() => view.pushInputEvent({ type: 'pointerMove', x: 1 })),
        refusal(() => view.pushInputEvent('keyPress')),
      ],
    });
    print({
      searches: [
        refusal(() => view.searchText('')),
        refusal(() => view.searchText('a')),
        refusal(() => view.searchText(5)),
        refusal(() => view.searchText()),
        refusal(() => view.searchText('b', { exactCase: true })),
        refusal(() => view.searchText('c', 'not options')),
      ],
      stop: [refusal(() => view.stopSearchText('keepSelection')),
             refusal(() => view.stopSearchText('forget'))],
    });
    const before = [view.isSoundMuted(), view.isFocused()];
    for (const command of ['undo', 'redo', 'cut', 'copy', 'paste', 'pasteWithoutFormat', 'remove',
                           'selectAll', 'deselect', 'focus']) {
      view[command]();
    }
    view.setSoundMuted(true);
    view.setInactive(true);
    view.setBlockKeysForwarding(true);
    view.putText('typed');
    view.replaceCurrentWord('word');
    view.frameAction(1, 2);
    print({
      flags: [...before, view.isSoundMuted(), view.isFocused()],
      nothing: String(view.noOperationKeptForOldUsers(1, 'two', {})),
      holder: [refusal(() => view.addWorkspace('')), refusal(() => view.addWorkspace(null)),
               refusal(() => view.addWorkspace(7)), refusal(() => view.addWorkspace('/srv/work')),
               refusal(() => view.removeWorkspace('/srv/work'))],
      requests: [refusal(() => view.pageRequest({}, () => {})),
                 refusal(() => view.pageRequest({ request_number: 'one' }, () => {})),
                 refusal(() => view.pageRequest({ request_number: 3 }, () => {})),
                 refusal(() => view.pageRequest({ request_number: 3 }, 'no callback'))],
      grants: [refusal(() => view.grantPathToProcess('file:///srv/data/a.txt')),
               refusal(() => view.grantPathToProcess('file:///srv/%2e%2e/etc/passwd')),
               refusal(() => view.grantPathToProcess('file:///srv/..%2Fetc/passwd')),
               refusal(() => view.grantPathToProcess('http://127.0.0.1/a.txt')),
               refusal(() => view.grantPathToProcess('relative/a.txt'))],
    });
    view.checkStoredState((found, error) => {
      print({ stored: [found, `${error.constructor.name}: ${error.message}`] });
      const sent = [view.relay(false, 'to-page', ['one']), view.relay(true, 'to-page', ['all']),
                    refusal(() => view.relay(false, 5, []))];
      view.once('done', () => {
        print({ sent, echoes });
        app.quit();
      });
      view.relay(false, 'done', []);
    });
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
