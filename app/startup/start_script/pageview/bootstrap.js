// The bootstrap of every script context of a page: it is compiled to one function, called with the
// options object the page client fills (the channel's send functions and the page's settings), and
// answers the emitter that receives the main process's channel messages. It defines the page's
// `pageChannel` object:
//
//   pageChannel.post('status', 1, 'two');              // to the main process, no answer
//   const answer = pageChannel.postSync('ask', [3]);   // waits for the main process's text
//   pageChannel.on('update', (event, ...args) => {});  // event.sender is the emitter
//
// and, through the main process, speech and the print settings of the page's view:
//
//   const id = pageChannel.speech.speak('two words', {lang: 'en-US'}, (kind, index, message) => {});
//   pageChannel.speech.getVoices((voices) => {});      // [{name, lang, localService, default}]
//   pageChannel.speech.pause(); pageChannel.speech.resume(); pageChannel.speech.cancel();
//   const settings = pageChannel.printSettings();      // waits; null when refused
//
// An utterance's listener hears each event kind by name ('start', 'word' with the character
// index, ..., 'end'); 'end', 'error', 'interrupted' and 'cancelled' are its last.
(function bootstrap(options) {
  'use strict';
  const listeners = new Map();
  const utterances = new Map();
  const voiceWaiters = [];
  const lastSpeechEvents = new Set(['end', 'error', 'interrupted', 'cancelled']);
  const report = (listener, ...args) => {
    try {
      listener(...args);
    } catch (error) {
      Promise.reject(error);
    }
  };
  const emitter = {
    _emitSpeech(id, kind, index, message) {
      const listener = utterances.get(id);
      if (listener === undefined) return;
      if (lastSpeechEvents.has(kind)) utterances.delete(id);
      report(listener, kind, index, message);
    },
    _emitVoices(voices) {
      for (const waiter of voiceWaiters.splice(0)) report(waiter, voices);
    },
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
  const number = (value, fallback) => (value === undefined ? fallback : Number(value));
  const speech = Object.freeze({
    speak(text, settings = {}, listener = undefined) {
      if (typeof text !== 'string') throw new TypeError('the text to speak must be a string');
      if (listener !== undefined && typeof listener !== 'function') {
        throw new TypeError('a listener must be a function');
      }
      const id = options.speak(text, String(settings.lang ?? ''), String(settings.voice ?? ''),
                               number(settings.volume, 1), number(settings.rate, 1),
                               number(settings.pitch, 1));
      if (id !== 0 && listener !== undefined) utterances.set(id, listener);
      return id;
    },
    getVoices(listener) {
      if (typeof listener !== 'function') throw new TypeError('a listener must be a function');
      if (options.requestVoices()) voiceWaiters.push(listener);
    },
    pause() { return options.controlSpeech(0); },
    resume() { return options.controlSpeech(1); },
    cancel() { return options.controlSpeech(2); },
  });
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
    speech,
    printSettings(printer = undefined) {
      return options.querySettings(printer);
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
