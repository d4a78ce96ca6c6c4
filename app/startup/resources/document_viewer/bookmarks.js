'use strict';
// The side pane with the document's outline.
class ViewerBookmarks {
  constructor(element, navigator) {
    this.element = element;
    this.navigator = navigator;
  }
  show(entries) {
    this.element.textContent = '';
    const add = (list, depth) => {
      for (const entry of list) {
        const row = document.createElement('div');
        row.textContent = entry.title;
        row.style.paddingLeft = (8 + 16 * depth) + 'px';
        row.addEventListener('click', () => this.navigator.navigate(entry.page));
        this.element.appendChild(row);
        if (entry.children) add(entry.children, depth + 1);
      }
    };
    add(entries || [], 0);
  }
  toggle() { this.element.hidden = !this.element.hidden; }
}
