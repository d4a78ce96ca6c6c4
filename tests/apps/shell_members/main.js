// The application's members over the desktop shell: protocol handlers, the application id and
// recent documents.
'use strict';
const { app } = process._linkedBinding('application');
app.on('ready', () => {
  const protocol = 'kiln-shell-sample';
  const record = {
    empty: app.isDefaultProtocolClient(''),
    before: app.isDefaultProtocolClient(protocol),
    set: app.setAsDefaultProtocolClient(protocol),
    after: app.isDefaultProtocolClient(protocol),
    otherProgram: app.isDefaultProtocolClient(protocol, '/usr/bin/true', []),
    removed: app.removeAsDefaultProtocolClient(protocol),
    gone: app.isDefaultProtocolClient(protocol),
  };
  app.setAppUserModelId('Kiln.Sample.Shell');
  app.addRecentDocument(__filename);
  app.clearRecentDocuments();
  console.log(JSON.stringify(record));
  app.quit();
});
