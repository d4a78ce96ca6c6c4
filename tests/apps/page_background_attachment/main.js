// A page whose boxes have fixed, local and scrolling backgrounds and a background clipped to its
// text. The application captures the view once the page is drawn, clicks it (the page then
// scrolls itself by 100 and its two scrolling boxes by 40), captures it again once the scrolled
// frame is shown, and prints the colours at chosen points of both pictures: the fixed background
// keeps its place in the view, the local one moves with its box's contents, the other scrolling
// box's stays, and the text's background shows inside its glyphs and nowhere else in its box.
'use strict';
const path = require('path');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const print = (record) => console.log(JSON.stringify(record));

// The colour at (x, y) of an image as #rrggbb (the bitmap's bytes are blue, green, red, alpha).
function colourAt(shot, x, y) {
  const { width } = shot.getSize();
  const bytes = shot.toBitmap();
  const at = (y * width + x) * 4;
  const hex = (value) => value.toString(16).padStart(2, '0');
  return '#' + hex(bytes[at + 2]) + hex(bytes[at + 1]) + hex(bytes[at]);
}

const kept = [];

app.on('ready', () => {
  const window = new DesktopWindow({ title: 'Attachment', initialWidth: 320, initialHeight: 240 });
  const page = window.pageView;
  kept.push(window, page);
  const capture = () => new Promise((resolve) => page.captureView(resolve));
  // Points in the view: the fixed box's top and lower part and each scroller 10 px into its box
  // (the contents' green at first; the page's scroll moves the scrollers up by 100), and what the
  // text box shows.
  const colours = (shot, scrolled) => {
    const record = {
      fixedTop: colourAt(shot, 20, 20),
      fixedLower: colourAt(shot, 20, 80),
      local: colourAt(shot, 80, scrolled ? 20 : 120),
      scroll: colourAt(shot, 140, scrolled ? 20 : 120),
    };
    // Before the scroll: inside the glyphs the purple, between them the page's white, and on
    // their edges only shades between the two.
    if (!scrolled) {
      const text = { purple: 0, white: 0, others: 0 };
      for (let y = 10; y < 50; ++y) {
        for (let x = 160; x < 240; ++x) {
          const colour = colourAt(shot, x, y);
          const [r, g, b] = [1, 3, 5].map((at) => parseInt(colour.slice(at, at + 2), 16));
          if (colour === '#aa00aa') ++text.purple;
          else if (colour === '#ffffff') ++text.white;
          else if (r !== b || g > r) ++text.others;
        }
      }
      record.text = { purple: text.purple > 50, white: text.white > 50, others: text.others };
    }
    return record;
  };
  // The frame drawn after a report of the page may be shown before the report arrives or after
  // it: each phase captures the view at once, and again at every frame shown, until the picture
  // shows what the page reported (the fixed box drawn; the local background scrolled into view).
  let phase = 'loading';
  let busy = false;
  let shownMeanwhile = false;
  const attempt = async () => {
    if (phase !== 'ready' && phase !== 'scrolled') return;
    if (busy) {
      shownMeanwhile = true;
      return;
    }
    busy = true;
    shownMeanwhile = false;
    const shot = await capture();
    busy = false;
    if (phase === 'ready' && colourAt(shot, 20, 20) === '#ff0000') {
      phase = 'clicked';
      print({ top: colours(shot, false) });
      page.pushInputEvent({ type: 'buttonDown', x: 250, y: 200, button: 'left', clickCount: 1 });
      page.pushInputEvent({ type: 'buttonUp', x: 250, y: 200, button: 'left', clickCount: 1 });
    } else if (phase === 'scrolled' && colourAt(shot, 80, 20) === '#ffff00') {
      phase = 'done';
      print({ scrolled: colours(shot, true) });
      app.quit();
    } else if (shownMeanwhile) {
      attempt();
    }
  };
  page.on('page-log-report', (event, level, text) => {
    const report = JSON.parse(text);
    print({ page: report });
    if (report.ready) phase = 'ready';
    if (report.scrolled) phase = 'scrolled';
    attempt();
  });
  page.on('frame-shown', attempt);
  setTimeout(() => {
    print({ unfinished: phase });
    app.exit(1);
  }, 20000).unref();
  page.navigate('file://' + path.join(__dirname, 'index.html'));
  window.reveal();
});
