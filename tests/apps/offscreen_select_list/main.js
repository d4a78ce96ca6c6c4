// An off-screen page view (800 x 600) shows a page whose menu-list select stands at (10, 10),
// 100 x 20. A pushed click on the select opens its list under it (from y 34, rows 23 pixels
// tall): the view's next frames hold the list, its chosen first row lit in the highlight colour
// (#0078d7) where the page was white. A pushed click on the list's second row (y 60) chooses Banana: the
// page hears input and change, and the frames show the page without the list again. Then the
// list opens once more and the view is destroyed with the list open; a second view of the same
// page process opens its own list, which the first view's list does not keep closed.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const kPage = 'data:text/html,<!doctype html><title>Select</title><style>html, body { margin: 0;' +
              ' background: white } select { position: absolute; left: 10px; top: 10px;' +
              ' width: 100px; height: 20px }</style><select id="fruit"><option value="a">Apple' +
              '</option><option value="b">Banana</option><option value="c">Cherry</option>' +
              '</select><script>const fruit = document.getElementById("fruit"); const heard = [];' +
              ' fruit.addEventListener("mousedown", () => heard.push("down"));' +
              ' fruit.addEventListener("input", () => heard.push("input " + fruit.value));' +
              ' fruit.addEventListener("change", () => { heard.push("change " + fruit.value);' +
              ' pageChannel.post("heard", heard.join(",")); });' +
              ' addEventListener("load", () => pageChannel.post("ready"));</script>';

// A point inside the list's first row, left of its text: lit while the list is open.
const kRowPoint = [12, 45];
// A point of the page right of the select and of the list: white all along.
const kPagePoint = [250, 45];

const once = (view, name) => new Promise((resolve) => view.once(name, (...args) => resolve(args)));

function colourAt(image, [x, y]) {
  const { width } = image.getSize();
  const bytes = image.toBitmap();
  const at = (y * width + x) * 4;
  const hex = (value) => value.toString(16).padStart(2, '0');
  return '#' + hex(bytes[at + 2]) + hex(bytes[at + 1]) + hex(bytes[at]);
}

// Takes the view's frames until one shows `wanted` at the row point (or 100 frames went by), and
// describes the last one taken.
function frameShowing(view, wanted) {
  return new Promise((resolve) => {
    let frames = 0;
    const take = (event, area, image) => {
      ++frames;
      const row = colourAt(image, kRowPoint);
      if (row === wanted || frames >= 100) {
        view.removeListener('paint', take);
        resolve({ size: image.getSize(), row, page: colourAt(image, kPagePoint) });
        return;
      }
      view.invalidate();
    };
    view.on('paint', take);
    view.invalidate();
  });
}

function click(view, x, y) {
  view.pushInputEvent({ type: 'buttonDown', x, y, button: 'left', clickCount: 1 });
  view.pushInputEvent({ type: 'buttonUp', x, y, button: 'left', clickCount: 1 });
}

async function openView(partition) {
  const view = create({ partition, offscreen: true });
  const ready = once(view, 'ready');
  view.navigate(kPage);
  await ready;
  return view;
}

app.on('ready', async () => {
  const view = await openView('offscreen-select');
  const closed = await frameShowing(view, '#ffffff');
  click(view, 58, 20);
  const open = await frameShowing(view, '#0078d7');
  const heard = once(view, 'heard');
  click(view, 58, 60);
  const [, what] = await heard;
  const chosen = await frameShowing(view, '#ffffff');
  print({ closed, open, heard: what, chosen });

  // The list is open when its view goes; another view's list opens and shows all the same.
  click(view, 58, 20);
  await frameShowing(view, '#0078d7');
  view.destroy();
  const second = await openView('offscreen-select');
  click(second, 58, 20);
  const secondOpen = await frameShowing(second, '#0078d7');
  print({ secondOpen: secondOpen.row });
  second.destroy();
  app.quit();
});
