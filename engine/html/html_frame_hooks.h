// HtmlFrameHooks: what the HTML element classes and the window ask of the frame that shows their
// document, declared here and implemented by the frame layer at start-up: the frame's window,
// its main world's script context, running a classic script there, and fetching a script's
// bytes.
//
//   if (engine::HtmlFrameHooks* frames = engine::GetHtmlFrameHooks()) {
//     frames->RunClassicScript(*document, source, url, {line, column});
//   }
//
// Without hooks (or for a document no frame shows) the answers are neutral: no window, no
// context, no script runs, and a fetch fails. Main thread only.

#ifndef ENGINE_HTML_HTML_FRAME_HOOKS_H_
#define ENGINE_HTML_HTML_FRAME_HOOKS_H_

#include <stdint.h>
#include <v8.h>

#include <functional>
#include <string>

#include "base/callback/bound_callback.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/loader/cross_origin_fetch.h"

namespace engine {

class Document;
class LinkElement;
class LinkResource;
class WindowObject;
class StreamedScript;
class StreamingPendingScript;

// What a script fetch gives: whether it succeeded, and the text it fetched.
using ScriptFetchCallback = std::function<void(bool ok, const std::string& text)>;
// The same, with the type the fetch layer gave the response: the document's own, another
// origin's that CORS lets it read, or one it may only run.
using ScriptResponseCallback =
    std::function<void(bool ok, const std::string& text, runtime_base::FetchResponseType type)>;

class HtmlFrameHooks {
 public:
  virtual ~HtmlFrameHooks() = default;

  // The window of the frame that shows `document`, or null.
  virtual WindowObject* WindowOf(const Document& document) = 0;
  // The frame's main-world context (made when needed); empty when there is none. The caller
  // holds a handle scope.
  virtual v8::Local<v8::Context> MainWorldContextOf(Document& document) = 0;
  // Runs `source` as a classic script of `url` starting at (line, column), zero-based, in the
  // frame's main world. False when it could not run or threw; a thrown exception has been
  // reported to the window's console. `streamed`, when set, is the same script's background
  // parse, compiled from when it may be.
  virtual bool RunClassicScript(Document& document, const RefString& source, const std::string& url,
                                int32_t line, int32_t column,
                                StreamedScript* streamed = nullptr) = 0;
  // Offers the classic script `pending` of `document`, as its fetch starts, to the background
  // parser (`kind`: kStreamingParsingBlocking, kStreamingDeferred or kStreamingAsync). True when a
  // streamer was attached to it.
  virtual bool StartScriptStreaming(Document& document, StreamingPendingScript* pending,
                                    int32_t kind) {
    return false;
  }
  // Runs `source` as a module script of `url` in the frame's main world: compiled, linked (an
  // import is refused for now) and evaluated. False when it could not run or threw; what it
  // threw, at once or by its evaluation's rejection, has been reported to the console.
  virtual bool RunModuleScript(Document& document, const RefString& source, const std::string& url,
                               int32_t line, int32_t column) {
    return false;
  }
  // Fetches the script at `url` (already resolved). `done` runs once, later, on this thread,
  // never inside the call.
  virtual void FetchScript(Document& document, const std::string& url,
                           ScriptFetchCallback done) = 0;
  // The same for an element whose CORS setting asks for `mode`; `done` also gets the response's
  // type. The default goes through FetchScript and types the response by its URL alone (another
  // origin's is opaque: nothing said it may be read).
  virtual void FetchScriptResponse(Document& document, const std::string& url,
                                   runtime_base::FetchCorsMode mode, ScriptResponseCallback done);
  // Starts fetching the script at `url` ahead of its element: the document's next FetchScript of
  // that URL takes the response instead of fetching again.
  virtual void PreloadScript(Document& document, const std::string& url) {}
  // Drops the scripts fetched ahead for the document that no element took (a fetch under way
  // finishes unheard).
  virtual void ClearScriptPreloads(Document& document) {}
  // The frame tree as a window sees it: the window of its frame's parent and of the top frame
  // (null without a frame or parent), and whether its frame is shown in a page.
  // The document's main-world context refuses evaluating strings as code from now on, with
  // `message` (nothing when the document is not shown in a frame or has no context yet).
  virtual void DisableEval(Document& document, const std::string& message) {}
  virtual WindowObject* ParentWindowOf(const WindowObject& window) { return nullptr; }
  virtual WindowObject* TopWindowOf(const WindowObject& window) { return nullptr; }
  virtual bool IsDisplayedInPage(const WindowObject& window) { return false; }
  // The windows of the frame's child frames that are in this process, in order, and of the
  // frame that opened its page (null for none).
  virtual uint32_t ChildWindowCountOf(const WindowObject& window) { return 0; }
  virtual WindowObject* ChildWindowOf(const WindowObject& window, uint32_t index) {
    return nullptr;
  }
  // The window of the first of those child frames whose name is `name` (never an empty one), or
  // null.
  virtual WindowObject* ChildWindowNamed(const WindowObject& window, const RefString& name) {
    return nullptr;
  }
  virtual WindowObject* OpenerWindowOf(const WindowObject& window) { return nullptr; }
  // Makes the frame forget the frame that opened its page.
  virtual void ForgetOpenerOf(WindowObject& window) {}
  // Focuses the frame's document view (the page's focus controller, which tells the embedder);
  // with `raise_window` the page client is first asked to focus the window itself.
  virtual void FocusWindow(WindowObject& window, bool raise_window) {}
  // The resource the client of the frame that shows `document` makes for `link`, a link of a
  // type only the client knows; null without a frame or when the client makes none.
  virtual LinkResource* CreateClientLinkResource(Document& document, LinkElement& link) {
    return nullptr;
  }
};

// The installed hooks, or null. Set once at start-up (tests: for their duration).
HtmlFrameHooks* GetHtmlFrameHooks();
void SetHtmlFrameHooks(HtmlFrameHooks* hooks);

// The window of the frame that shows `document` (null without hooks or frame).
WindowObject* WindowOfDocument(const Document& document);

// Posts `task` for `document`: to its window's task runner, else the thread's current runner;
// without either it runs at once.
void PostTaskForDocument(const Document& document, int32_t type, base::BoundCallback task);

}  // namespace engine

#endif  // ENGINE_HTML_HTML_FRAME_HOOKS_H_
