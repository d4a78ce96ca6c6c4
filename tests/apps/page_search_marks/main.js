// A tall page searched by its view in a window: the words are found in the page's text as it is
// shown (an upper-case paragraph answers to its capitals only) and in the values of a text field
// and a text area. Once a frame after the search shows marks on the vertical scrollbar, the
// application prints where they lie on the bar: at its top for the matches near the page's top,
// at its foot for the one at the page's end, none in between; then it quits.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const print = (record) => console.log(JSON.stringify(record));

const kPage = 'data:text/html,' + encodeURIComponent(
    '<html><head><title>Marks</title></head><body style="margin:0;background:white">' +
    '<p>needle at the top</p><input value="a needle in a field"><textarea>needle</textarea>' +
    '<p style="text-transform:uppercase">shouting</p><div style="height:3000px"></div>' +
    '<p>needle at the foot</p></body></html>');

// The marks' colour (#rrggbb); the bitmap's bytes are blue, green, red, alpha.
const kMark = '#ee9a00';
function colourAt(bytes, width, x, y) {
  const at = (y * width + x) * 4;
  const hex = (value) => value.toString(16).padStart(2, '0');
  return '#' + hex(bytes[at + 2]) + hex(bytes[at + 1]) + hex(bytes[at]);
}

// The rows of the view's rightmost columns (where its vertical scrollbar lies) in the marks'
// colour, as shares of the view's height.
function markedShares(shot) {
  const { width, height } = shot.getSize();
  const bytes = shot.toBitmap();
  const rows = [];
  for (let y = 0; y < height; ++y) {
    for (let x = Math.max(0, width - 24); x < width; ++x) {
      if (colourAt(bytes, width, x, y) === kMark) {
        rows.push(y / height);
        break;
      }
    }
  }
  return rows;
}

const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ title: 'Marks', initialWidth: 400, initialHeight: 300 });
  const page = window.pageView;
  kept.push(window, page);
  const capture = () => new Promise((resolve) => page.captureView(resolve));
  const found = {};
  const search = (text, options) => new Promise((resolve) => {
    page.once('query-results', (event, result) => resolve(result.matched));
    page.searchText(text, options);
  });
  // Each frame shown after the searches is captured until one shows the marks.
  let searched = false;
  let busy = false;
  let shownMeanwhile = false;
  let done = false;
  const attempt = async () => {
    if (!searched || done) return;
    if (busy) {
      shownMeanwhile = true;
      return;
    }
    busy = true;
    shownMeanwhile = false;
    const rows = markedShares(await capture());
    busy = false;
    if (rows.length > 0) {
      done = true;
      print({
        found,
        marks: {
          atTop: rows.some((share) => share < 0.2),
          atFoot: rows.some((share) => share > 0.8),
          between: rows.some((share) => share >= 0.2 && share <= 0.8),
        },
      });
      app.quit();
    } else if (shownMeanwhile) {
      attempt();
    }
  };
  page.on('frame-shown', attempt);
  page.once('load-finished', async () => {
    found.lowerCase = await search('shout', { exactCase: true });
    found.capitals = await search('SHOUT', { exactCase: true });
    found.needles = await search('needle');
    searched = true;
    attempt();
  });
  page.navigate(kPage);
});
