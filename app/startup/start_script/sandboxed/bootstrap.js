// The bootstrap of every script context of a sandboxed page (one without the script runtime): it
// is compiled to one function and called with the binding object of native functions and the
// preload switch's value. It stores the page's dispatch object, which native code calls with
// onMessage(channel, args) for the main process's channel messages and onDrop() when the context
// is released, and defines `pageChannel` for the page's scripts:
//
//   pageChannel.on('update', (...args) => {});
//   pageChannel.loadModule('image');   // a built-in module's exports, the same object each time
(function bootstrap(binding, preload) {
  'use strict';
  const listeners = new Map();
  const dispatch = {
    onMessage(channel, args) {
      const list = listeners.get(channel);
      if (list === undefined) return;
      for (const listener of [...list]) listener(...(Array.isArray(args) ? args : []));
    },
    onDrop() {
      listeners.clear();
    },
  };
  const pageChannel = Object.freeze({
    on(channel, listener) {
      if (typeof channel !== 'string') throw new TypeError('a channel name must be a string');
      if (typeof listener !== 'function') throw new TypeError('a listener must be a function');
      if (!listeners.has(channel)) listeners.set(channel, []);
      listeners.get(channel).push(listener);
      return pageChannel;
    },
    loadModule(name) {
      return binding.mod(name);
    },
    argv: Object.freeze(binding.getArgv()),
    preload,
  });
  Object.defineProperty(globalThis, 'pageChannel', {value: pageChannel, enumerable: false});
  return dispatch;
})
