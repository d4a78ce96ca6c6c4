// The main process's start script. It runs first in the main script environment with the
// runtime's built-in `require`, finds the application the command line names (a folder, or an
// application archive), gives the manifest's name and version to the application object and runs
// the application's main script as the main module.
'use strict';

const EventEmitter = require('events');
const Module = require('module');
const path = require('path');

const { App, app } = process._linkedBinding('application');
const archive = process._linkedBinding('archive');

// The application object emits its events as an event emitter; native code raises them through
// the emitting method, which hands the event object first. When the last window has closed and
// no listener of 'window-all-closed' is there to decide, the application quits.
Object.setPrototypeOf(App.prototype, EventEmitter.prototype);
EventEmitter.call(app);
Object.defineProperty(App.prototype, '_emitNativeEvent', {
  value: function (name, event, ...args) {
    const heard = this.emit(name, event, ...args);
    if (name === 'window-all-closed' && !heard) this.quit();
  },
});

// A partition's cookie object reports its changes the same way.
const { Cookies } = process._linkedBinding('partition');
Object.setPrototypeOf(Cookies.prototype, EventEmitter.prototype);
Object.defineProperty(Cookies.prototype, '_emitNativeEvent', {
  value: function (name, event, ...args) {
    this.emit(name, event, ...args);
  },
});

// A page view reports its page's loads, titles and messages the same way; a partition its new
// items, an item its progress, and a notification-area icon its clicks and balloon.
const { PageContent } = process._linkedBinding('page_view');
const { Session } = process._linkedBinding('partition');
const { FileTransfer } = process._linkedBinding('items');
const { StatusAreaIcon } = process._linkedBinding('status_area_icon');
const { DesktopNotification } = process._linkedBinding('desktop_notification');
for (const Emitting of [PageContent, Session, FileTransfer, StatusAreaIcon, DesktopNotification]) {
  Object.setPrototypeOf(Emitting.prototype, EventEmitter.prototype);
  Object.defineProperty(Emitting.prototype, '_emitNativeEvent', {
    value: function (name, event, ...args) {
      this.emit(name, event, ...args);
    },
  });
}

// A script's network request raises its events as an event emitter: those of the request and
// response channels with their flag first (the listeners get the extra arguments only), the
// others with an event object first.
const { network } = process._linkedBinding('network');
const NetworkRequest = network.requestClass;
Object.setPrototypeOf(NetworkRequest.prototype, EventEmitter.prototype);
for (const channel of ['_emitNativeEvent', 'raiseRequestEvent', 'raiseResponseEvent']) {
  const plain = channel === '_emitNativeEvent';
  Object.defineProperty(NetworkRequest.prototype, channel, {
    value: plain ? function (name, event, ...args) { this.emit(name, event, ...args); }
                 : function (flag, name, ...args) { this.emit(name, ...args); },
  });
}

// A page view's inspector connection reports its target's notifications and its end the same way.
const { InspectorConnection } = process._linkedBinding('inspector');
Object.setPrototypeOf(InspectorConnection.prototype, EventEmitter.prototype);
Object.defineProperty(InspectorConnection.prototype, '_emitNativeEvent', {
  value: function (name, event, ...args) {
    this.emit(name, event, ...args);
  },
});

// A desktop window reports its close requests, state changes and commands the same way.
const { DesktopWindow } = process._linkedBinding('desktop_window');
Object.setPrototypeOf(DesktopWindow.prototype, EventEmitter.prototype);
Object.defineProperty(DesktopWindow.prototype, '_emitNativeEvent', {
  value: function (name, event, ...args) {
    this.emit(name, event, ...args);
  },
});

// Native code raises the process object's own events (its environment has loaded) the same way.
Object.defineProperty(process, '_emitNativeEvent', {
  value: function (name, ...args) {
    this.emit(name, ...args);
  },
});

// The first plain argument after the program and this script; a '--' only ends the switches.
function applicationArgument(argv) {
  for (const argument of argv.slice(2)) {
    if (argument === '--') continue;
    if (argument.startsWith('-')) continue;
    return argument;
  }
  return undefined;
}

function isArchivePath(file) {
  return archive.isInArchive(file);
}

function readText(file) {
  return archive.readFile(file);
}

// Files inside an archive are read through the archive; the runtime's loader sees only the
// resolved names and the compiled sources.
function isArchiveFile(file) {
  return isArchivePath(file) && readText(file) !== undefined;
}

function resolveInArchive(base) {
  const candidates = [base, base + '.js', base + '.json', path.join(base, 'index.js')];
  return candidates.find(isArchiveFile);
}

const originalResolve = Module._resolveFilename;
Module._resolveFilename = function (request, parent, isMain, options) {
  const fromArchive = parent && parent.filename && isArchivePath(parent.filename);
  if (fromArchive && (request.startsWith('./') || request.startsWith('../') ||
                      path.isAbsolute(request))) {
    const found = resolveInArchive(path.resolve(path.dirname(parent.filename), request));
    if (found !== undefined) return found;
  }
  if (path.isAbsolute(request) && isArchivePath(request)) {
    const found = resolveInArchive(request);
    if (found !== undefined) return found;
  }
  return originalResolve.call(this, request, parent, isMain, options);
};
for (const extension of ['.js', '.json']) {
  const original = Module._extensions[extension];
  Module._extensions[extension] = function (module, filename) {
    if (!isArchivePath(filename)) return original(module, filename);
    const source = readText(filename);
    if (extension === '.json') {
      module.exports = JSON.parse(source);
      return undefined;
    }
    return module._compile(source, filename);
  };
}

// The manifest's main entry, tried as a file, with '.js' added, then as a folder's index.js; the
// folder's index.js without one. The entry must stay inside the folder (or the archive): an
// absolute path or a '..' step is refused.
function mainScriptOf(folder, manifest) {
  const exists = (file) => readText(file) !== undefined;
  if (typeof manifest.main === 'string') {
    if (path.isAbsolute(manifest.main) || manifest.main.split(path.sep).includes('..')) {
      throw new Error(`${path.join(folder, 'package.json')}: the main entry "${manifest.main}" ` +
                      'lies outside the application folder');
    }
    const base = path.resolve(folder, manifest.main);
    const found = [base, base + '.js', path.join(base, 'index.js')].find(exists);
    if (found !== undefined) return found;
    throw new Error(`${path.join(folder, 'package.json')}: the main entry "${manifest.main}" is missing`);
  }
  return path.join(folder, 'index.js');
}

const argument = applicationArgument(process.argv);
const folder = path.resolve(argument);
const manifest = JSON.parse(readText(path.join(folder, 'package.json')));
if (typeof manifest.name === 'string' && manifest.name !== '') app.setName(manifest.name);
if (typeof manifest.version === 'string' && manifest.version !== '') {
  app.setVersion(manifest.version);
}
app.setAppPath(folder);
const mainScript = mainScriptOf(folder, manifest);
// The application's own arguments follow its folder, as for a script of the runtime.
process.argv.splice(1, 1);
Module._load(mainScript, null, true);
