'use strict';
// Named messages to the application side. Each request carries a callback id; the answer comes
// back through kiln.resolveCallback(id, success, result).
window.kiln = window.kiln || {};
(function() {
  let nextId = 1;
  const waiting = new Map();
  kiln.resolveCallback = function(id, success, result) {
    const entry = waiting.get(id);
    if (!entry) return;
    waiting.delete(id);
    (success ? entry.resolve : entry.reject)(result);
  };
  function post(name, args) {
    if (typeof pageChannel !== 'undefined') pageChannel.post('document-viewer', name, args);
  }
  kiln.sendWithAnswer = function(name, ...args) {
    const id = 'viewer-' + nextId++;
    return new Promise((resolve, reject) => {
      waiting.set(id, { resolve, reject });
      post(name, [id, ...args]);
    });
  };
  kiln.send = function(name, ...args) { post(name, args); };
})();
