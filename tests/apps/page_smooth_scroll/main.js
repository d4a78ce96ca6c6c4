// A running page scrolls its window smoothly and watches scrollY frame by frame: a smooth scroll
// has not moved when its call returns, passes through offsets between its ends on later frames
// (never going back) and stops at its target; an instant scroll ends one under way at once.
'use strict';
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const page = `<body style="margin: 0; height: 5000px"><script>
const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
// Follows the scroll from \`start\` until it rests at \`target\` (or 600 frames went by).
const follow = async (start, target) => {
  const seen = [scrollY];
  while (seen[seen.length - 1] !== target && seen.length < 600) {
    await frame();
    seen.push(scrollY);
  }
  const between = seen.filter((y) => y !== start && y !== target).length;
  const onward = seen.every((y, i) => i === 0 || (target > start ? y >= seen[i - 1] : y <= seen[i - 1]));
  return seen[0] === start && seen[seen.length - 1] === target && between > 0 && onward;
};
(async () => {
  const answers = [];
  scrollTo({ top: 1000, behavior: 'smooth' });
  answers.push('asked:' + await follow(0, 1000));
  // Auto under a smooth viewport style animates too.
  document.documentElement.style.scrollBehavior = 'smooth';
  scrollTo(0, 0);
  answers.push('styled:' + await follow(1000, 0));
  scrollBy({ top: 400 });
  answers.push('by:' + await follow(0, 400));
  // An instant scroll while one is under way lands at once and the smooth one stops.
  scrollTo({ top: 3000 });
  await frame();
  await frame();
  scrollTo({ top: 300, behavior: 'instant' });
  const landed = scrollY;
  await frame();
  await frame();
  answers.push('instant:' + (landed === 300 && scrollY === 300));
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
