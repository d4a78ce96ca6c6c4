'use strict';
// Starts the viewer once the page has loaded.
window.viewer = new DocumentViewer();
window.viewer.start();
