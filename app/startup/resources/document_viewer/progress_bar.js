'use strict';
// The thin bar under the toolbar that shows how much of the document has loaded.
class ViewerProgressBar {
  constructor(element) { this.element = element; }
  set(percent) {
    const value = Math.max(0, Math.min(100, percent));
    this.element.style.width = value + '%';
    this.element.hidden = value >= 100;
  }
}
