// Reads the notification-area sample's desktop dump (the folder KILN_TEXT_DUMP names) in the
// script-runtime mode and prints, as one JSON line, what desktop.json's notificationArea lists and
// whether monitor-1.png shows each listed icon's image (the sample's is opaque red) in its slot
// and the taskbar's colour around it.
'use strict';
const fs = require('fs');
const path = require('path');
const images = process._linkedBinding('image');

const folder = process.env.KILN_TEXT_DUMP;
const record = JSON.parse(fs.readFileSync(path.join(folder, 'desktop.json'), 'utf8'));
const monitor = images.createFromPath(path.join(folder, 'monitor-1.png'));
const { width } = monitor.getSize();
const pixels = monitor.toBitmap();   // premultiplied B, G, R, A
const rgb = (x, y) => {
  const i = (y * width + x) * 4;
  return [pixels[i + 2], pixels[i + 1], pixels[i]].join(',');
};

const icons = record.notificationArea.map((icon) => {
  const [x, y, w, h] = icon.rect;
  return {
    id: icon.id,
    tip: icon.tip,
    balloon: icon.balloon,
    rect: icon.rect,
    icon: icon.icon.size,
    inSlot: rgb(x + (w >> 1), y + (h >> 1)),
    besideSlot: rgb(x - 2, y + (h >> 1)),
  };
});
console.log(JSON.stringify({ icons }));
