'use strict';
// The toolbar: zoom, fit, rotation, bookmarks and download buttons.
class ViewerToolbar {
  constructor(element, viewer) {
    this.element = element;
    this.viewer = viewer;
  }
  button(icon, tooltip, action) {
    const button = document.createElement('button');
    button.style.backgroundImage = 'url(images/' + icon + ')';
    button.title = viewerStrings.get(tooltip);
    button.addEventListener('click', action);
    this.element.appendChild(button);
    return button;
  }
  build() {
    const v = this.viewer;
    this.button('menu.svg', 'bookmarks', () => v.bookmarks.toggle());
    this.element.appendChild(v.pageIndicator.element);
    const spacer = document.createElement('span');
    spacer.className = 'spacer';
    this.element.appendChild(spacer);
    this.button('zoom_out.svg', 'tooltipZoomOut', () => v.zoom.step(-1));
    this.button('zoom_in.svg', 'tooltipZoomIn', () => v.zoom.step(1));
    this.button('fit_page.svg', 'tooltipFitToPage', () => v.fit('page'));
    this.button('fit_width.svg', 'tooltipFitToWidth', () => v.fit('width'));
    this.button('rotate_cw.svg', 'tooltipRotateCw', () => v.rotate(90));
    this.button('download.svg', 'tooltipDownload', () => v.save());
  }
}
