#include "app/services/inspection/front_end_resources.h"

#include <stddef.h>

#include "runtime_base/url/parsed_url.h"

namespace app {
namespace {

constexpr char kBaseAddress[] = "kiln://frontend/";

struct MimeRow {
  const char* extension;
  const char* type;
};
// Tried in order; a path matching none gets the first row's type.
constexpr MimeRow kMimeTypes[] = {
    {".html", "text/html"},
    {".css", "text/css"},
    {".js", "text/javascript; utf-8"},
    {".png", "image/png"},
    {".gif", "image/gif"},
    {".svg", "image/svg+xml"},
    {".manifest", "text/cache-manifest"},
};

// The tools' background (the colour their page's view shows before it paints) is set in the
// document itself, so the painted page keeps it.
constexpr char kIndexHtml[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Inspection</title>
<style>html { background: #e8ecf2; }</style>
<link rel="stylesheet" href="tools.css"><script src="tools.js"></script></head>
<body><header id="side"></header><ul id="targets"></ul><pre id="log"></pre></body></html>
)";

constexpr char kToolsCss[] = R"(body { font: 12px sans-serif; margin: 0; }
#targets { margin: 4px; padding: 0; list-style: none; }
#log { white-space: pre-wrap; margin: 4px; }
)";

// The front end's script: requests go up as {"method", "params", "id"} messages on the page
// channel kFrontEndMessageChannel; the host calls the functions of kilnFrontEnd back through
// script text delivered on kFrontEndCallChannel. The page's document interface comes with the
// document engine, so the script keeps to the channel and what it is told: the dock side, the
// targets the agent lists and the protocol messages it relays.
constexpr char kToolsJs[] = R"((function () {
  var root = typeof globalThis === 'object' ? globalThis : this;
  var nextId = 1, nextCommand = 1, pending = {}, heldChunks = null, chunksTotal = 0;
  var state = {dockSide: '', targets: [], received: 0, fileCalls: []}, size = null;
  function send(method, params, done) {
    var id = done ? nextId++ : 0;
    if (done) pending[id] = done;
    pageChannel.post('kiln-front-end', JSON.stringify({method: method, params: params || [], id: id}));
  }
  function received(text) {
    var message = JSON.parse(text);
    state.received++;
    if (message.result && message.result.targetInfos) state.targets = message.result.targetInfos;
    send('recordUserEvent', ['protocol', text.length > 200 ? text.slice(0, 200) : text]);
  }
  // Docked, the page keeps two thirds of the view on the side away from the tools.
  function placePage() {
    var side = state.dockSide || 'right';
    if (!size || side === 'undock') return;
    var w = size[0], h = size[1], third;
    var rect = {x: 0, y: 0, width: w, height: h};
    if (side === 'bottom') {
      rect.height = Math.floor(h * 2 / 3);
    } else if (side === 'left') {
      third = Math.ceil(w / 3);
      rect.x = third;
      rect.width = w - third;
    } else {
      rect.width = Math.floor(w * 2 / 3);
    }
    send('setInspectedPageBounds', [rect]);
  }
  root.kilnFrontEnd = {
    state: state,
    answerRequestById: function (id, value) {
      var done = pending[id];
      delete pending[id];
      if (done) done(value);
    },
    receiveProtocol: function (message) { received(JSON.stringify(message)); },
    receiveProtocolChunk: function (chunk, total) {
      if (total !== undefined) { heldChunks = []; chunksTotal = total; }
      if (!heldChunks) return;
      heldChunks.push(chunk);
      var text = heldChunks.join('');
      if (new TextEncoder().encode(text).length < chunksTotal) return;
      heldChunks = null;
      received(text);
    },
    receiveStreamData: function (id, data) {},
    setDockSide: function (side) { state.dockSide = side; placePage(); },
    setViewSize: function (width, height) { size = [width, height]; placePage(); },
    sendProtocol: function (text) { send('sendProtocolToInspected', [text]); },
    listTargets: function () {
      send('sendProtocolToInspected',
           [JSON.stringify({id: nextCommand++, method: 'Target.getTargets'})]);
    },
  };
  // The answers of the host's file services (folders, saves, indexing and searches) are kept.
  root.frontEndApi = new Proxy({}, {
    get: function (target, name) {
      return function () { state.fileCalls.push([String(name)].concat([].slice.call(arguments))); };
    },
  });
  pageChannel.on('kiln-front-end-call', function (event, script) { (0, eval)(script); });
  send('frontEndReady');
  send('applyZoomNow');
  root.kilnFrontEnd.listTargets();
})();
)";

struct BuiltInFile {
  const char* path;
  std::string_view bytes;
};
const BuiltInFile kFiles[] = {
    {"index.html", kIndexHtml},
    {"tools.css", kToolsCss},
    {"tools.js", kToolsJs},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithFolded(std::string_view text, std::string_view suffix) {
  if (suffix.size() > text.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i) {
    if (Lower(tail[i]) != suffix[i]) return false;
  }
  return true;
}

bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string NormalizeFrontEndPath(std::string_view path) {
  // The page's files sit at the root of the base address's host: resolving against it removes
  // dot segments and escapes, and can never climb above the root.
  runtime_base::ParsedUrl url(std::string(kBaseAddress) + std::string(path));
  if (!url.is_valid() || url.path().empty()) return std::string();
  return url.path().substr(1);
}

std::string GetFrontEndMimeType(std::string_view path) {
  const std::string normalized = NormalizeFrontEndPath(path);
  for (const MimeRow& row : kMimeTypes) {
    if (EndsWithFolded(normalized, row.extension)) return row.type;
  }
  return kMimeTypes[0].type;
}

bool ServeFrontEndResource(std::string_view path, std::string_view* bytes) {
  const std::string normalized = NormalizeFrontEndPath(path);
  for (const BuiltInFile& file : kFiles) {
    if (normalized == file.path) {
      *bytes = file.bytes;
      return true;
    }
  }
  *bytes = std::string_view();
  return false;
}

void StartFrontEndDataRequest(std::string_view path, const FrontEndDataCallback& done) {
  if (!StartsWithFolded(path, kFrontEndRequestPrefix)) {
    done(false, std::string_view());
    return;
  }
  std::string_view bytes;
  ServeFrontEndResource(path.substr(sizeof(kFrontEndRequestPrefix) - 1), &bytes);
  done(true, bytes);
}

}  // namespace app
