// Reads the clipboard the desktop scenario filled before the start (scenario.json beside this
// file): its text, its markup and its 3 x 2 picture, given back as premultiplied BGRA pixels one
// row after the other. The selection clipboard is the process's own and stays empty.
'use strict';
const { app } = process._linkedBinding('application');
const clipboard = process._linkedBinding('clipboard');
const print = (record) => console.log(JSON.stringify(record));

app.on('ready', () => {
  const image = clipboard.readImage();
  const bitmap = image.toBitmap();
  const pixels = [];
  for (let at = 0; at < bitmap.length; at += 4) pixels.push(bitmap.toString('hex', at, at + 4));
  print({ text: clipboard.readText(), html: clipboard.readHTML(),
          formats: clipboard.availableFormats().sort() });
  print({ hasImage: clipboard.has('image/png'), size: image.getSize(), pixels });
  print({ selection: clipboard.readText('selection'),
          selectionFormats: clipboard.availableFormats('selection') });
  app.quit();
});
