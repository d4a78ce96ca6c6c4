// The dialog module as an application sees it on the headless desktop: the scenario beside this
// file answers the dialogs (scenario.json). Each step prints one JSON line; the application quits
// when the last one is done.
'use strict';
const fs = require('fs');
const path = require('path');
const { app } = process._linkedBinding('application');
// The run goes on after it closed every window: the application keeps itself running.
app.on('window-all-closed', () => {});
const { DesktopWindow } = process._linkedBinding('desktop_window');
const dialog = process._linkedBinding('dialog');
const print = (record) => console.log(JSON.stringify(record));
const outcome = (run) => {
  try {
    const result = run();
    return result === undefined ? 'none' : result;
  } catch (error) {
    return error instanceof TypeError ? 'A' : String(error);
  }
};
const pem = (name) => fs.readFileSync(path.join(__dirname, name), 'utf8');
const certificate = { data: pem('trust_me.pem') };
// An issuer under `issuer` is read as the certificate's chain; an object that names itself as
// its issuer ends the read instead of looping.
const refused = { data: pem('refuse_me.pem') };
refused.issuer = refused;
// askUser's twelve positional arguments, with the caption and message given.
const box = (caption, message, more = {}) => [
  more.type ?? 0, more.buttons ?? ['Keep', 'Drop'], more.defaultIndex ?? 0,
  more.cancelIndex ?? 1, more.options ?? 0, caption, message, '', more.checkLabel ?? '',
  more.checkState ?? false, null, more.window === undefined ? null : more.window,
];
// Calls `start` with a callback and resolves with the callback's arguments and whether the call
// had returned before they came.
const later = (start) => new Promise((resolve) => {
  let returned = false;
  start((...args) => resolve({ args, afterReturn: returned }));
  returned = true;
});

app.on('ready', async () => {
  const elevenArguments = box('Bad', 'eleven').slice(0, 11);
  const undefinedWindow = box('Bad', 'undefined window');
  undefinedWindow[11] = undefined;
  print({
    elevenArguments: outcome(() => dialog.askUser(...elevenArguments)),
    undefinedWindow: outcome(() => dialog.askUser(...undefinedWindow)),
    numberOptions: outcome(() => dialog.chooseFiles(5)),
    functionOptions: outcome(() => dialog.chooseFiles(() => {})),
    trustWithoutCallback: outcome(() => dialog.confirmCertificateTrust(null, certificate, 'x')),
    trustWithText: outcome(() => dialog.confirmCertificateTrust(null, certificate, 'x', 'y')),
  });

  // Blocking: the canned index comes back; the check box is not shown, so its answer is unused.
  print({
    blocking: dialog.askUser(...box('Blocking', 'Keep it?',
                                    { checkLabel: 'Remember', checkState: true })),
    // Options bit 0: every label is a custom button, id 100 + its index, so the canned 100 is
    // OK; without it OK and Cancel are common buttons and 100 names nothing: a cancel.
    customButtons: dialog.askUser(...box('', 'Custom buttons',
                                         { buttons: ['OK', 'Cancel', 'Later'], options: 1,
                                           cancelIndex: 0 })),
    commonButtons: dialog.askUser(...box('', 'Common buttons',
                                         { buttons: ['OK', 'Cancel', 'Later'], cancelIndex: 0 })),
    stringCallback: dialog.askUser(...box('String callback', 'Blocks'), 'not a function'),
    unanswered: dialog.askUser(...box('Unanswered', 'Nobody answers', { cancelIndex: 1 })),
  });

  const answered = await later((done) =>
    dialog.askUser(...box('Callback', 'Answer later',
                          { checkLabel: 'Remember', checkState: false }), done));
  print({ callback: answered });

  // Files: blocking, cancelled, with a callback, a bad filter list, a save path both ways.
  print({
    chosen: dialog.chooseFiles({ caption: 'Open notes', flags: 4 }),
    cancelled: outcome(() => dialog.chooseFiles({ caption: 'Open nothing' })),
    badFilters: dialog.chooseFiles({ caption: 'Filtered', typeFilters: [{ label: 'Text' }] }),
    savedBlocking: dialog.chooseSavePath({ caption: 'Save plain' }, 'not a function'),
  });
  print({ chosenLater: await later((done) => dialog.chooseFiles({ caption: 'Open later' }, done)) });
  print({ cancelledLater: await later((done) => dialog.chooseFiles({ caption: 'Open none' }, done)) });
  print({ savedLater: await later((done) => dialog.chooseSavePath({ caption: 'Save report' }, done)) });

  print({ reportError: outcome(() => dialog.reportError('Disk full', 'No space left.')) });

  // The trust question: cancelled first (nothing imported), then trusted (the dump's
  // applicationTrustStore lists only that one); each callback runs once.
  let refusedCalls = 0;
  await later((done) => dialog.confirmCertificateTrust(null, refused, 'Trust the server?',
                                                       () => { refusedCalls += 1; done(); }));
  let trustedCalls = 0;
  await later((done) => dialog.confirmCertificateTrust(null, certificate, 'Trust it now?',
                                                       () => { trustedCalls += 1; done(); }));
  await new Promise((resolve) => setTimeout(resolve, 10));
  print({ refusedCalls, trustedCalls });

  // The owner window closes while its callback box is open: the answer still comes, once.
  const owner = new DesktopWindow({ title: 'Owner' });
  const closed = new Promise((resolve) => owner.once('closed', resolve));
  let ownedCalls = 0;
  const owned = later((done) => dialog.askUser(...box('Owned', 'Owner goes', { window: owner }),
                                               (...args) => { ownedCalls += 1; done(...args); }));
  owner.requestClose();
  await closed;
  const ownedAnswer = await owned;
  await new Promise((resolve) => setTimeout(resolve, 10));
  print({ ownerClosed: true, owned: ownedAnswer.args, ownedCalls });
  app.quit();
});
