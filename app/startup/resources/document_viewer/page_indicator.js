'use strict';
// The page number field of the toolbar.
class ViewerPageIndicator {
  constructor(viewport) {
    this.viewport = viewport;
    this.element = document.createElement('input');
    this.element.size = 4;
    this.element.title = viewerStrings.get('labelPageNumber');
    this.element.addEventListener('change', () => {
      const page = parseInt(this.element.value, 10);
      if (page > 0) this.viewport.goToPage(page - 1);
    });
  }
  update() { this.element.value = String(this.viewport.currentPage() + 1); }
}
