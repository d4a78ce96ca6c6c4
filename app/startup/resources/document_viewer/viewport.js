'use strict';
// The scrolled area that shows the document's pages at the current zoom.
class ViewerViewport {
  constructor(element, sizer) {
    this.element = element;
    this.sizer = sizer;
    this.zoom = 1;
    this.pageCount = 0;
    this.pageHeight = 1100;
    this.onchange = null;
  }
  setDocumentSize(pages, height) {
    this.pageCount = pages;
    this.pageHeight = height;
    this.layout();
  }
  setZoom(factor) {
    if (!(factor > 0)) return;
    this.zoom = factor;
    this.layout();
  }
  layout() {
    this.sizer.style.height = (this.pageCount * this.pageHeight * this.zoom) + 'px';
    if (this.onchange) this.onchange();
  }
  currentPage() {
    const height = this.pageHeight * this.zoom;
    return height > 0 ? Math.floor(this.element.scrollTop / height) : 0;
  }
  goToPage(page) {
    const clamped = Math.max(0, Math.min(page, this.pageCount - 1));
    this.element.scrollTop = clamped * this.pageHeight * this.zoom;
  }
}
