'use strict';
// Keys of the viewer: zoom, page moves and reload.
function installViewerKeys(viewer) {
  document.addEventListener('keydown', (event) => {
    if (event.ctrlKey && (event.key === '+' || event.key === '=')) viewer.zoom.step(1);
    else if (event.ctrlKey && event.key === '-') viewer.zoom.step(-1);
    else if (event.key === 'PageDown') viewer.viewport.goToPage(viewer.viewport.currentPage() + 1);
    else if (event.key === 'PageUp') viewer.viewport.goToPage(viewer.viewport.currentPage() - 1);
    else if (event.key === 'F5') kiln.send('reload');
    else return;
    event.preventDefault();
  });
}
