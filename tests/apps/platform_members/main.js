// Before ready: the locale from the environment, assistive support following the scenario's
// screen reader, the before-ready operations accepted. After ready: assistive support switched off
// with its event, the drawing features reflecting the switches, and the operations refused.
'use strict';
const { app } = process._linkedBinding('application');

function print(record) {
  console.log(JSON.stringify(record));
}
function refusal(call) {
  try {
    call();
    return null;
  } catch (error) {
    return error.message;
  }
}

print({
  locale: app.getLocale(),
  assistive: app.isAccessibilitySupportEnabled(),
  accepted: [
    refusal(() => app.disableHardwareAcceleration()),
    refusal(() => app.disableDomainBlockingFor3DAPIs()),
    refusal(() => app.enableMixedSandbox()),
  ],
});
app.on('accessibility-support-changed', (event, enabled) => print({ event: 'assistive', enabled }));
app.on('ready', () => {
  app.setAccessibilitySupportEnabled(false);
  const features = app.getGPUFeatureStatus();
  print({
    assistive: app.isAccessibilitySupportEnabled(),
    canvas2d: features.canvas2d,
    hardwareAcceleration: features.hardwareAcceleration,
    domainBlockingFor3d: features.domainBlockingFor3d,
  });
  print({ refused: refusal(() => app.disableHardwareAcceleration()) });
  app.quit();
});
