'use strict';
// Shown when the document cannot be loaded, with a button that loads the page again.
class ViewerErrorScreen {
  constructor(element) { this.element = element; }
  show() {
    this.element.textContent = '';
    const text = document.createElement('p');
    text.textContent = viewerStrings.get('pageLoadFailed');
    const reload = document.createElement('button');
    reload.textContent = viewerStrings.get('pageReload');
    reload.addEventListener('click', () => kiln.send('reload'));
    this.element.append(text, reload);
    this.element.hidden = false;
  }
}
