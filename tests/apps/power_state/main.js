// Power events from script: the scenario suspends twice and resumes twice, then switches to
// battery twice and back to mains, once the window titled "Power" shows; the monitor reports each
// change once. Loading the module before the application is ready throws and gives no object.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const print = (record) => console.log(JSON.stringify(record));

let early;
try {
  process._linkedBinding('power_state');
  early = 'accepted';
} catch (error) {
  early = error.message;
}
print({ early });

app.on('ready', () => {
  const { powerEvents, PowerEvents } = process._linkedBinding('power_state');
  const events = [];
  PowerEvents.prototype._emitNativeEvent = function (name) {
    events.push(name);
    if (name === 'mainsPower') {
      print({ events, same: powerEvents instanceof PowerEvents });
      app.quit();
    }
  };
  new DesktopWindow({ title: 'Power' });
});
