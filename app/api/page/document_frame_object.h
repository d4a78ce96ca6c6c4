// The document frame module: what a page script may do to its own frame and page. Loaded in a
// page's context by name:
//
//   const { currentFrame, DocumentFrame } = process._linkedBinding('document_frame');
//   currentFrame.applyZoomFactor(1.5);                 // answers the factor the page now shows
//   currentFrame.runScriptInPage('document.title', (value) => { ... });
//   currentFrame.useSpellChecker('en-US', true, { checkWords: (word) => dictionary.has(word) });
//   currentFrame.grantSchemePrivileges('app', { allowFetch: false });
//
// `currentFrame` stands for the frame whose context loaded the module. Members: assignFrameName,
// applyZoomLevel, currentZoomLevel, applyZoomFactor, currentZoomFactor (synchronous questions to
// the page's view on the main side; 0 when it does not answer), limitPinchZoom (also limitZoom),
// limitLayoutZoom, defineHostElement, watchEmbeddedResize, attachEmbeddedPage,
// detachEmbeddedPage, useSpellChecker, markSchemeSecure, exemptSchemeFromPolicy,
// grantSchemePrivileges, commitText, addStyleSheetText, runScriptInPage, cacheUsage and
// purgeCaches. Arguments of the wrong type throw the argument error and nothing runs. The object
// holds its frame weakly: once the frame is gone, or when no frame was current at loading, every
// member throws an error of kind B (kNoFrameMessage) and does nothing.
//
// The spell-check client the object installs is the text-check client of every frame of the
// page and the spell-check client of this frame's view; before a client is replaced or the object
// dies, the client is taken off every frame and view that holds it. The page process's main
// thread only.

#ifndef APP_API_PAGE_DOCUMENT_FRAME_OBJECT_H_
#define APP_API_PAGE_DOCUMENT_FRAME_OBJECT_H_

#include <stdint.h>

#include <memory>
#include <string>

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_exposed_object.h"
#include "app/api/binding/script_function_holder.h"
#include "app/api/page/spell_check_client.h"
#include "base/memory/weak_link.h"
#include "runtime_base/page/frame_call_recorder.h"

namespace app {

inline constexpr char kDocumentFrameModuleName[] = "document_frame";
inline constexpr char kNoFrameMessage[] = "The document frame is gone";
inline constexpr char kNoCheckWordsMessage[] = "A spell-check provider needs a checkWords function";
// The trace category and event of purgeCaches, and the idle time it gives the engine (seconds).
inline constexpr char kPurgeCachesTraceCategory[] = "kiln.page";
inline constexpr char kPurgeCachesTraceEvent[] = "DocumentFrame::PurgeCaches";
inline constexpr double kPurgeIdleDeadlineSeconds = 1.0;

// The five privileges grantSchemePrivileges registers, all true unless an option says otherwise.
struct SchemePrivileges {
  bool treat_as_secure = true;
  bool skip_content_policy = true;
  bool allow_workers = true;
  bool allow_fetch = true;
  bool allow_cross_origin = true;
};

class DocumentFrameObject final : public ScriptExposedObject {
 public:
  static const ScriptClassTag kScriptClass;

  // `frame` may be null (no frame was current).
  explicit DocumentFrameObject(runtime_base::FrameCallRecorder* frame);
  ~DocumentFrameObject() override;

  void AssignFrameName(v8::Isolate* isolate, const std::string& name);
  double ApplyZoomLevel(v8::Isolate* isolate, double level);
  double CurrentZoomLevel(v8::Isolate* isolate);
  double ApplyZoomFactor(v8::Isolate* isolate, double factor);
  double CurrentZoomFactor(v8::Isolate* isolate);
  void LimitPinchZoom(v8::Isolate* isolate, double minimum, double maximum);
  void LimitLayoutZoom(v8::Isolate* isolate, double minimum, double maximum);
  v8::Local<v8::Value> DefineHostElement(v8::Isolate* isolate, const std::u16string& name,
                                         const ScriptDictionary& options);
  void WatchEmbeddedResize(v8::Isolate* isolate, int32_t instance_id,
                           const base::RefPtr<ScriptFunctionHolder>& callback);
  void AttachEmbeddedPage(v8::Isolate* isolate, int32_t instance_id);
  void DetachEmbeddedPage(v8::Isolate* isolate, int32_t instance_id);
  void UseSpellChecker(v8::Isolate* isolate, const std::string& language, bool unused,
                       v8::Local<v8::Value> provider);
  void MarkSchemeSecure(v8::Isolate* isolate, const std::string& scheme);
  void ExemptSchemeFromPolicy(v8::Isolate* isolate, const std::string& scheme);
  void GrantSchemePrivileges(v8::Isolate* isolate, ArgumentCursor* arguments);
  void CommitText(v8::Isolate* isolate, const std::string& text);
  void AddStyleSheetText(v8::Isolate* isolate, const std::string& text);
  void RunScriptInPage(v8::Isolate* isolate, const std::u16string& code, ArgumentCursor* arguments);
  v8::Local<v8::Value> CacheUsage(v8::Isolate* isolate);
  void PurgeCaches(v8::Isolate* isolate);

  SpellCheckClient* spell_check_client() const { return spell_check_client_.get(); }

 private:
  // The frame, or null after throwing the no-frame error.
  runtime_base::FrameCallRecorder* FrameOrThrow(v8::Isolate* isolate);
  // Takes `client` off every frame and view that holds it.
  static void DetachClient(SpellCheckClient* client);

  std::unique_ptr<SpellCheckClient> spell_check_client_;
  base::WeakLink<runtime_base::FrameCallRecorder> frame_;
};

// The privileges `options` asks for (every one not named, or not a boolean, stays true).
SchemePrivileges ReadSchemePrivileges(v8::Isolate* isolate, v8::Local<v8::Value> options);
// Registers `scheme` in the engine's scheme registry for each privilege that is true.
void RegisterSchemePrivileges(const std::string& scheme, const SchemePrivileges& privileges);

// The wrapper of a new object for `frame` (may be null) in the current context; empty when no
// wrapper can be made.
v8::Local<v8::Object> CreateDocumentFrameObject(v8::Isolate* isolate,
                                                runtime_base::FrameCallRecorder* frame);

// Registers the module in the page process's module table; once, before the first page context.
void RegisterDocumentFrameModule();
void InstallDocumentFrameModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                v8::Local<v8::Context> context);

}  // namespace app

#endif  // APP_API_PAGE_DOCUMENT_FRAME_OBJECT_H_
