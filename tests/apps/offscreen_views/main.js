// An off-screen page view paints without a window: its first frame arrives as a `paint` event
// with the damaged area and an image of the whole view; the frame rate is held to 1..240; a
// frame subscription receives repainted frames as pixel buffers of width x height x 4 bytes.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

app.on('ready', async () => {
  const view = create({ partition: 'offscreen', offscreen: true });
  const first = await new Promise((resolve) => {
    view.once('paint', (event, area, image) => resolve({ area, image }));
  });
  const pixels = first.image.toBitmap();
  print({ size: first.image.getSize(), area: first.area, background: [...pixels.subarray(0, 4)] });

  view.setFrameRate(1000);
  print({ rate: view.getFrameRate(), painting: view.isPainting() });

  const frame = await new Promise((resolve) => {
    view.startFrameSubscription((buffer, area) => {
      resolve({ length: buffer.length, area, expected: area.width * area.height * 4 });
    });
    view.invalidate();
  });
  view.endFrameSubscription();
  print(frame);
  view.destroy();
  app.quit();
});
