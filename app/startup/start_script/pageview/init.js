// The start script of a page's script-runtime environment: it runs once the environment exists,
// before the page's own scripts. Native code raises the process object's events through
// _emitNativeEvent: "loaded" once this script ran, "drop" when the page's context is released,
// and, on the page's first environment, "document-start" and "document-end" as each document of
// the page starts and finishes.
'use strict';
Object.defineProperty(process, '_emitNativeEvent', {
  value: function emitNativeEvent(name, ...args) {
    return process.emit(name, ...args);
  },
  enumerable: false,
});
