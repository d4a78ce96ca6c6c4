'use strict';
// The viewer's interface texts, filled from the application at start.
const viewerStrings = {
  texts: {},
  set(texts) { this.texts = Object.assign({}, texts); },
  get(key) { return this.texts[key] !== undefined ? this.texts[key] : key; },
};
