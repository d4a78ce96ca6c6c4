'use strict';
// Zoom steps and the zoom the application side keeps for the page.
class ViewerZoom {
  constructor(viewport) {
    this.viewport = viewport;
    this.presets = [0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4, 5];
  }
  async start() {
    const factor = await kiln.sendWithAnswer('getInitialZoom');
    this.viewport.setZoom(factor);
  }
  step(direction) {
    const current = this.viewport.zoom;
    const next = direction > 0 ? this.presets.find((z) => z > current + 0.001)
                               : this.presets.slice().reverse().find((z) => z < current - 0.001);
    if (next !== undefined) this.set(next);
  }
  set(factor) {
    this.viewport.setZoom(factor);
    kiln.sendWithAnswer('setZoom', Math.log(factor) / Math.log(1.2));
  }
  onApplicationZoom(factor) { this.viewport.setZoom(factor); }
}
