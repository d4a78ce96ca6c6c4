'use strict';
// Follows links of the document: within it by page, elsewhere by address.
class ViewerNavigator {
  constructor(viewport) { this.viewport = viewport; }
  navigate(target) {
    if (typeof target === 'number') { this.viewport.goToPage(target); return; }
    const url = String(target);
    if (/^https?:/.test(url)) window.open(url, '_blank');
  }
}
