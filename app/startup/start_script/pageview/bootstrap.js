// The bootstrap of every script context of a page: it is compiled to one function, called with the
// options object the page client fills (the channel's send functions and the page's settings), and
// answers the emitter that receives the main process's channel messages. It defines the page's
// `pageChannel` object:
//
//   pageChannel.post('status', 1, 'two');              // to the main process, no answer
//   const answer = pageChannel.postSync('ask', [3]);   // waits for the main process's text
//   pageChannel.on('update', (event, ...args) => {});  // event.sender is the emitter
(function bootstrap(options) {
  'use strict';
  const listeners = new Map();
  const emitter = {
    _emitNativeEvent(channel, event, ...args) {
      const list = listeners.get(channel);
      if (list === undefined || list.length === 0) return false;
      for (const listener of [...list]) {
        try {
          listener(event, ...args);
        } catch (error) {
          Promise.reject(error);
        }
      }
      return true;
    },
  };
  const checkChannel = (channel) => {
    if (typeof channel !== 'string') throw new TypeError('a channel name must be a string');
  };
  const pageChannel = Object.freeze({
    post(channel, ...args) {
      checkChannel(channel);
      options.post(channel, args);
    },
    postSync(channel, ...args) {
      checkChannel(channel);
      return options.postSync(channel, args);
    },
    on(channel, listener) {
      checkChannel(channel);
      if (typeof listener !== 'function') throw new TypeError('a listener must be a function');
      if (!listeners.has(channel)) listeners.set(channel, []);
      listeners.get(channel).push(listener);
      return pageChannel;
    },
    removeListener(channel, listener) {
      const list = listeners.get(channel);
      if (list !== undefined) {
        const index = list.indexOf(listener);
        if (index >= 0) list.splice(index, 1);
      }
      return pageChannel;
    },
    settings: Object.freeze({
      preloadFilePath: options.preloadFilePath,
      pageRole: options.pageRole,
      isIsolated: options.isIsolated === true,
      isRuntimeEnabled: options.isRuntimeEnabled === true,
    }),
  });
  Object.defineProperty(globalThis, 'pageChannel', {value: pageChannel, enumerable: false});
  return emitter;
})
