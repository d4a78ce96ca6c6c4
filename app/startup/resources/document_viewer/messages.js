'use strict';
// Named messages to the application side. Each request carries a callback id; the answer comes
// back through kiln.resolveCallback(id, success, result).
globalThis.kiln = globalThis.kiln || {};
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
  // The application side calls the page's functions (kiln.resolveCallback,
  // viewer.dispatchZoomEvent) by their dotted names on the same channel.
  if (typeof pageChannel !== 'undefined') {
    pageChannel.on('document-viewer', (event, name, args) => {
      if (typeof name !== 'string' || !Array.isArray(args)) return;
      const parts = name.split('.');
      let owner = globalThis;
      for (const part of parts.slice(0, -1)) owner = owner ? owner[part] : undefined;
      const fn = owner ? owner[parts[parts.length - 1]] : undefined;
      if (typeof fn === 'function') fn.apply(owner, args);
    });
  }
})();
