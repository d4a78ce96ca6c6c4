'use strict';
// Hands the document's stream to the plugin element and reports what it says of the load.
class ViewerDocumentLoader {
  constructor(plugin, viewer) {
    this.plugin = plugin;
    this.viewer = viewer;
  }
  load(info) {
    this.plugin.setAttribute('src', info.streamUrl);
    this.plugin.setAttribute('original-url', info.originalUrl);
    this.plugin.addEventListener('message', (event) => this.onMessage(event.data || {}));
  }
  onMessage(message) {
    switch (message.type) {
      case 'loadProgress': this.viewer.progress.set(message.progress); break;
      case 'documentDimensions':
        this.viewer.viewport.setDocumentSize(message.pageCount, message.pageHeight);
        break;
      case 'bookmarks': this.viewer.bookmarks.show(message.bookmarks); break;
      case 'getPassword':
        this.viewer.password.ask(message.invalid).then((password) =>
            this.plugin.postMessage({ type: 'password', password }));
        break;
      case 'loadFailed': this.viewer.error.show(); break;
    }
  }
}
