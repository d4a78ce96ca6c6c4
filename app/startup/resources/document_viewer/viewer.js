'use strict';
// The viewer: puts the parts together and answers the application's zoom notices.
class DocumentViewer {
  constructor() {
    this.viewport = new ViewerViewport(document.getElementById('viewport'),
                                       document.getElementById('sizer'));
    this.navigator = new ViewerNavigator(this.viewport);
    this.zoom = new ViewerZoom(this.viewport);
    this.progress = new ViewerProgressBar(document.getElementById('progress'));
    this.pageIndicator = new ViewerPageIndicator(this.viewport);
    this.bookmarks = new ViewerBookmarks(document.getElementById('bookmarks'), this.navigator);
    this.password = new ViewerPasswordPrompt(document.getElementById('password'));
    this.error = new ViewerErrorScreen(document.getElementById('error'));
    this.loader = new ViewerDocumentLoader(document.getElementById('plugin'), this);
    this.rotation = 0;
    this.viewport.onchange = () => this.pageIndicator.update();
  }
  async start() {
    viewerStrings.set(await kiln.sendWithAnswer('getStrings'));
    document.documentElement.dir = viewerStrings.get('textdirection');
    new ViewerToolbar(document.getElementById('toolbar'), this).build();
    installViewerKeys(this);
    const info = await kiln.sendWithAnswer('initialize');
    this.loader.load(info);
    await this.zoom.start();
  }
  dispatchZoomEvent(event, factor) {
    if (event === 'zoomLevelDidChange') this.zoom.onApplicationZoom(factor);
  }
  fit(kind) { this.loader.plugin.postMessage({ type: 'fit', kind }); }
  rotate(degrees) {
    this.rotation = (this.rotation + degrees) % 360;
    this.loader.plugin.postMessage({ type: 'rotate', degrees: this.rotation });
  }
  save() { this.loader.plugin.postMessage({ type: 'save' }); }
}
