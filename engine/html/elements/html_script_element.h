// ScriptElement: the HTML script element: it keeps its nonce (which the policy check reads; the
// attribute itself shows a fixed replacement text while nonce hiding is on), knows whether the
// parser inserted it and whether it already started, and prepares its classic script: inline
// text runs at once; a src is fetched through the frame's fetch hook and runs when its bytes
// arrive (the parser waits for a parser-inserted one); a failed fetch fires `error` at the
// element. PendingClassicScript is the record between asking for a script and running it.
//
//   // the parser's script hook (html_parser_script_hook.h) calls, for each script end tag:
//   engine::PendingClassicScript* pending = script->PrepareScript({line, column});
//   // a script made by script runs when it is connected
//
// Where an external script goes (the HTML Standard's prepare-the-script-element):
//   - `async`, or inserted by script while its force-async flag holds: the document's
//     as-soon-as-possible set (ScriptExecutionQueue), run in a task once loaded;
//   - inserted by script after its `async` attribute changed: the in-order list of the queue;
//   - inserted by the parser with `defer`: the parser's list that runs, in order, after parsing
//     and before DOMContentLoaded;
//   - inserted by the parser otherwise: the parser waits for it.
// Classic scripts (no type, or a JavaScript type) and module scripts (`type=module`) run; a
// module script of the parser waits for the end of parsing unless it is `async`, an inline
// one too, and it may not import yet (an import fails the script, reported to the console). A
// script that throws is reported to the window's console. A fetch holds the document's load event
// back until the script ran or failed. A large classic script of the parser may be parsed on the
// streaming thread while it loads (engine/bindings/compilation/script_streamer.h): its pending
// script keeps the streamer and becomes ready once both the fetch and the background parse are
// over. Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_HTML_SCRIPT_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_HTML_SCRIPT_ELEMENT_H_

#include <stdint.h>

#include <functional>
#include <string>

#include "base/memory/memory_pressure_registry.h"
#include "base/memory/ref_counted_object.h"
#include "engine/bindings/compilation/script_streamer.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/loader/cross_origin_fetch.h"

namespace engine {

// Counted when a script with a src is connected.
inline constexpr uint16_t kExternalScriptFeature = 578;
// What the nonce attribute shows once its value was captured.
inline constexpr char kNonceReplacementText[] = "[redacted]";

// The process-wide nonce-hiding switch (on unless turned off).
void SetNonceHidingEnabled(bool enabled);
bool NonceHidingEnabled();

class ScriptElement;

// Where a prepared external script waits.
enum class ScriptDisposition : uint8_t {
  kParserBlocking,
  kDeferred,
  kAsync,
  kInOrder,
};

// What a pending script hands to the code that runs it: the source text, the resource it came
// from and the streamer that parsed it in the background (both null for an inline script), the
// address the script is known by and where its text starts.
struct ScriptSourceRecord {
  RefString source_text;
  base::RefPtr<runtime_base::ScriptResource> resource;
  // Not owned; null when there is none or its streaming was suppressed.
  ScriptStreamer* streamer = nullptr;
  std::string url;
  int32_t line = 0;
  int32_t column = 0;
};

// One classic script between being asked for and running, on the collected heap. It traces its
// element, the document whose load event its fetch holds back, and its streamer; whoever waits for
// it keeps it: the fetch's callback (rooted) while the fetch is out, the parser's script runner
// (traced) for the parser's scripts, the execution queue (rooted) for queued ones. While it lives
// it listens to memory pressure: a notice cancels a background parse (the script is then compiled
// on the main thread). A record that becomes unreachable before it ran (its fetch was dropped
// unanswered, its document went) is disposed by its pre-finalizer before it is swept, so that it
// stops listening and its streamer stops reading. Main thread only.
class PendingClassicScript final : public StreamingPendingScript {
 public:
  // An inline script: ready at once.
  static PendingClassicScript* CreateInline(ScriptElement* element, int32_t line, int32_t column);
  // A script of `url`, ready once NotifyFinished is called.
  static PendingClassicScript* CreateForResource(ScriptElement* element, std::string url);

  // Through the Create functions.
  PendingClassicScript(ScriptElement* element, int32_t line, int32_t column);
  PendingClassicScript(ScriptElement* element, std::string url);
  // Runs at the sweep: by then the pre-finalizer disposed the record.
  ~PendingClassicScript();
  PendingClassicScript(const PendingClassicScript&) = delete;
  PendingClassicScript& operator=(const PendingClassicScript&) = delete;

  ScriptElement* element() const { return element_; }
  bool is_inline() const { return url_.empty(); }
  bool is_ready() const { return ready_; }
  // True for a fetch that failed, or whose bytes failed the integrity check.
  bool ErrorOccurred() const { return error_; }
  bool integrity_failed() const { return integrity_failed_; }
  // The element's integrity attribute when the script was asked for (null: none).
  const RefString& integrity() const { return integrity_; }
  void set_integrity(RefString integrity) { integrity_ = std::move(integrity); }
  // The CORS mode the element's crossorigin attribute asked for when the script was asked for.
  runtime_base::FetchCorsMode cors_mode() const { return cors_mode_; }
  void set_cors_mode(runtime_base::FetchCorsMode mode) { cors_mode_ = mode; }
  const std::string& url() const { return url_; }
  int32_t line() const { return line_; }
  int32_t column() const { return column_; }
  ScriptDisposition disposition() const { return disposition_; }
  void set_disposition(ScriptDisposition disposition) { disposition_ = disposition; }
  bool is_module() const { return module_; }
  void set_module(bool module) { module_ = module; }
  // The document whose load-event delay count the fetch raised (null for inline scripts).
  Document* delaying_document() const { return delaying_document_; }
  void set_delaying_document(Document* document) { delaying_document_ = document; }

  // Runs `client` once the script is ready: at once when it already is. The client is kept by
  // the record, so it holds what it needs of the record's owners weakly.
  void WatchForLoad(std::function<void(PendingClassicScript*)> client);
  // The fetch ended: with `ok`, `text` holds the bytes, which must pass the integrity check of
  // this script's own metadata before they may run; `type` is the response's (only bytes the
  // document may read, its own or another origin's through CORS, can pass a check).
  void NotifyFinished(
      bool ok, const std::string& text,
      runtime_base::FetchResponseType type = runtime_base::FetchResponseType::kBasic);
  // The source to run: an external script's fetched text with its resource and streamer, an
  // inline one's element text with `document_url` and its start position. `error` (may be null)
  // says whether the fetch or the integrity check failed.
  ScriptSourceRecord GetSource(const std::string& document_url, bool* error) const;
  // Drops the client, the memory-pressure listener, the resource, the streamer (cancelled), the
  // element and the delaying document; the start line becomes -1. Idempotent.
  void Dispose();
  // Traps unless the record has its element, has no streamer without a resource, and its
  // streamer reads its own resource.
  void CheckState() const;
  // A memory-pressure notice: a background parse is cancelled.
  void OnMemoryPressure(int32_t level);
  // Whether the record listens to memory pressure (until it is disposed).
  bool watches_memory_pressure() const { return memory_pressure_listener_ != nullptr; }

  // The resource an external script's bytes are gathered in (null for inline scripts).
  runtime_base::ScriptResource* resource() const { return resource_.get(); }
  ScriptStreamer* streamer() const { return streamer_; }
  // Hands the streamer over (still attached) to the caller that compiles the script.
  GcRootHandle<ScriptStreamer> TakeStreamer();

  // The streamer's view of the script.
  runtime_base::ScriptResource* streaming_resource() const override { return resource_.get(); }
  void SetStreamer(ScriptStreamer* streamer) override { streamer_ = streamer; }
  void CheckInvariants() const override;
  void StreamingFinished() override;

  // The collector's view: the pre-finalizer disposes of a record found unreachable.
  void PreFinalize() { Dispose(); }
  void Trace(GcTracer* tracer) const;

 private:
  // Whether `bytes` may run: always with no or an empty integrity attribute; else the check
  // reports to the element's window and counts its features.
  bool PassesIntegrityCheck(const std::string& bytes, runtime_base::FetchResponseType type) const;
  // Marks the script ready and tells the client.
  void BecomeReady();
  void ListenToMemoryPressure();

  ScriptElement* element_ = nullptr;
  std::string url_;
  int32_t line_ = 0;
  int32_t column_ = 0;
  bool ready_ = false;
  bool error_ = false;
  bool integrity_failed_ = false;
  RefString integrity_;
  runtime_base::FetchCorsMode cors_mode_ = runtime_base::FetchCorsMode::kNoCors;
  ScriptDisposition disposition_ = ScriptDisposition::kParserBlocking;
  bool module_ = false;
  Document* delaying_document_ = nullptr;
  RefString text_;
  std::function<void(PendingClassicScript*)> client_;
  base::RefPtr<runtime_base::ScriptResource> resource_;
  ScriptStreamer* streamer_ = nullptr;
  base::MemoryPressureRegistry::Listener* memory_pressure_listener_ = nullptr;
};

class ScriptElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  // `flags` are the creation flags: the parser's make a parser-inserted element.
  static ScriptElement* Create(Document& document, int32_t flags);
  ScriptElement(Document* document, bool parser_inserted);

  void OnAttributeChanged(const AttributeChange& change) override;
  int32_t InsertedInto(ParentNode* insertion_point) override;
  // A script that script inserted runs once the whole insertion is done.
  void DidNotifySubtreeInsertions() override;
  void ChildrenChanged(const ChildrenChangeRecord& change) override;
  // A queued script that has not loaded moves to the new document's queue.
  void DidMoveToNewDocument(Document* old_document) override;
  Element* CreateBareClone() override;

  bool parser_inserted() const { return parser_inserted_; }
  bool already_started() const { return already_started_; }
  // Set for a script made by script until its async attribute changes.
  bool force_async() const { return force_async_; }
  const std::string& nonce() const { return nonce_; }
  // The src attribute resolved against the document's URL; empty without the attribute or when
  // it does not resolve.
  std::string Src() const;
  // Whether the script is asynchronous: its async attribute, or its force-async flag.
  bool IsAsync() const;
  // Sets or removes the async attribute; either way the force-async flag is cleared.
  void SetAsync(bool async);
  // The text of the element's direct text children.
  RefString ScriptText() const;
  // Whether the type and language attributes name a classic script.
  bool IsClassicScriptType() const;
  // Whether the type attribute names a module script ("module", any case, trimmed).
  bool IsModuleScriptType() const;

  // Prepares the script (the HTML Standard's prepare-the-script-element): null when nothing is
  // left to the caller: an inline script has run, an asynchronous or in-order one is queued.
  // Else the parser's external script, blocking or deferred (its disposition), being fetched;
  // the caller runs it once loaded (ExecutePendingScript).
  PendingClassicScript* PrepareScript(int32_t line, int32_t column);
  // Runs a ready script: its source, or the error event of a failed fetch. Deletes `pending`.
  static void ExecutePendingScript(PendingClassicScript* pending);

 private:
  // Where a script that does not run at once waits, from async, defer, the parser and
  // force-async.
  ScriptDisposition WaitingDisposition(bool module) const;

  bool parser_inserted_;
  bool already_started_ = false;
  bool force_async_;
  // The script waiting in a document's execution queue, until it runs or fails.
  PendingClassicScript* queued_script_ = nullptr;
  std::string nonce_;
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_HTML_SCRIPT_ELEMENT_H_
