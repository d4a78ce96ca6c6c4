// The start script of a worker's script-runtime environment: it runs once the environment exists,
// before the worker's own scripts. Native code raises the process object's events through
// _emitNativeEvent: "loaded" once this script ran, "drop" when the worker's context is released.
'use strict';
Object.defineProperty(process, '_emitNativeEvent', {
  value: function emitNativeEvent(name, ...args) {
    return process.emit(name, ...args);
  },
  enumerable: false,
});
