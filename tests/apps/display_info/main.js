// Displays from script on two monitors: listed in order, a hot-plugged third one connects, and a
// change of the first one's area and rotation names exactly those metrics. Before ready the
// module gives no object; a DisplayInfo made by script has no native side.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const print = (record) => console.log(JSON.stringify(record));
const kind = (run) => {
  try {
    run();
    return 'accepted';
  } catch (error) {
    return error.constructor.name;
  }
};
const brief = (display) => ({ area: display.area, scale: display.pixelScale,
                              angle: display.angle, touch: display.touchInput });

let early;
try {
  early = process._linkedBinding('display_info').displayInfo;
} catch (error) {
  early = error.message;
}
print({ early });

app.on('ready', () => {
  const { displayInfo, DisplayInfo } = process._linkedBinding('display_info');
  print({ displays: displayInfo.getDisplays().map(brief),
          main: displayInfo.getMainDisplay().area,
          near: displayInfo.getDisplayNearPoint({ x: 2000, y: 10 }).area.x,
          forRect: displayInfo.getDisplayForRect({ x: 1900, y: 0, width: 200, height: 50 }).area.x,
          scriptMade: kind(() => new DisplayInfo().getMainDisplay()),
          badPoint: kind(() => displayInfo.getDisplayNearPoint(5)) });
  DisplayInfo.prototype._emitNativeEvent = function (name, event, display, changed) {
    print({ name, area: display.area, changed });
    if (name === 'displayChanged') app.quit();
  };
  new DesktopWindow({ title: 'Displays' });
});
