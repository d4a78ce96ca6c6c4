// A running page scrolls a scrolling box and watches its scrollTop frame by frame: a smooth
// scroll has not moved when its call returns, passes through offsets between its ends on later
// frames (never going back) and stops at its target; an instant scroll lands at once and ends
// one under way.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<body style="margin: 0"><div id=s style="width: 200px; height: 200px; overflow: scroll">
<div style="height: 3000px"></div></div><script>
const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
// Follows the box from \`start\` until it rests at \`target\` (or 600 frames went by).
const follow = async (start, target) => {
  const seen = [s.scrollTop];
  while (seen[seen.length - 1] !== target && seen.length < 600) {
    await frame();
    seen.push(s.scrollTop);
  }
  const between = seen.filter((y) => y !== start && y !== target).length;
  const onward = seen.every((y, i) => i === 0 || (target > start ? y >= seen[i - 1] : y <= seen[i - 1]));
  return seen[0] === start && seen[seen.length - 1] === target && between > 0 && onward;
};
(async () => {
  const answers = [];
  s.scrollTo({ top: 1000, behavior: 'smooth' });
  answers.push('asked:' + await follow(0, 1000));
  s.scrollBy({ top: -600, behavior: 'smooth' });
  answers.push('by:' + await follow(1000, 400));
  // Automatic scrolls of a box whose style asks for smooth ones glide too.
  s.style.scrollBehavior = 'smooth';
  s.scrollTop = 0;
  answers.push('styled:' + await follow(400, 0));
  // Past the end of the range the glide stops at the end.
  s.scrollTo({ top: 99999 });
  answers.push('end:' + await follow(0, s.scrollHeight - s.clientHeight));
  // An instant scroll while one is under way lands at once and the smooth one stops.
  s.scrollTo({ top: 0 });
  await frame();
  await frame();
  s.scrollTo({ top: 300, behavior: 'instant' });
  const landed = s.scrollTop;
  await frame();
  await frame();
  answers.push('instant:' + (landed === 300 && s.scrollTop === 300));
  console.log(answers.join(' '));
})();
</script>`;

// Scrolling and frames come from a shown page: the view sits in a window.
const kept = [];
app.on('ready', () => {
  const window = new DesktopWindow({ initialWidth: 400, initialHeight: 600 });
  const container = new PageViewContainer();
  container.setPlacement({ x: 0, y: 0, width: 400, height: 600 });
  window.setAttachedView(container);
  window.reveal();
  const view = container.pageView;
  kept.push(window, container, view);
  view.once('page-log-report', (event, level, text) => {
    console.log(text);
    app.quit();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
