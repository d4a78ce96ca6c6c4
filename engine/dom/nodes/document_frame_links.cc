// What a document reaches through its frame: the top document of its local frame tree and the
// node observer cache kept there, its frame's notices, and the context operations it answers.

#include <v8.h>

#include "engine/bindings/contexts/engine_debugger_link.h"
#include "engine/dom/events/event_stand_ins.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_observer_cache.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

NodeObserverCacheFactory& Factory() {
  static NodeObserverCacheFactory factory = nullptr;
  return factory;
}

}  // namespace

NodeObserverCacheFactory SetNodeObserverCacheFactory(NodeObserverCacheFactory factory) {
  NodeObserverCacheFactory previous = Factory();
  Factory() = factory;
  return previous;
}

ScopedNodeObserverCache::ScopedNodeObserverCache(Document& document) : document_(&document) {
  if (document.GetNodeObserverCache() != nullptr || Factory() == nullptr) return;
  private_cache_ = Factory()(document);
}

ScopedNodeObserverCache::~ScopedNodeObserverCache() = default;

NodeObserverCache* ScopedNodeObserverCache::Get() const {
  if (private_cache_ != nullptr) return private_cache_.get();
  return document_->GetNodeObserverCache();
}

Document* Document::TopDocument() {
  DomFrameHooks& frames = *DomServices::Current().frame;
  Document* document = this;
  // Each step goes to the document of the frame's local owner element; a frame tree is finite
  // and acyclic, so the walk ends at the outermost local document.
  while (document->frame_ != nullptr) {
    Document* owner = frames.OwnerDocumentOf(document->frame_);
    if (owner == nullptr || owner == document) break;
    document = owner;
  }
  return document;
}

NodeObserverCache* Document::ExistingNodeObserverCache() {
  Document* top = TopDocument();
  if (top->layout_view_ == nullptr) return nullptr;
  return top->node_observer_cache_.get();
}

NodeObserverCache* Document::GetNodeObserverCache() {
  if (frame_ == nullptr) return nullptr;
  DomFrameHooks& frames = *DomServices::Current().frame;
  if ((frames.PageSettingsFlags(frame_) & kNodeObserverCacheSetting) == 0) return nullptr;
  Document* top = TopDocument();
  if (top->layout_view_ == nullptr) return nullptr;
  if (top->node_observer_cache_ == nullptr && Factory() != nullptr) {
    top->node_observer_cache_ = Factory()(*top);
  }
  return top->node_observer_cache_.get();
}

void Document::ClearNodeObserverCache() { TopDocument()->node_observer_cache_.reset(); }

void Document::NotifyFrameViewOfChange() {
  if (frame_ == nullptr) return;
  DomFrameHooks& frames = *DomServices::Current().frame;
  frames.DocumentChanged(frame_);
  if (!IsActive() || !HaveScriptBlockingSheetsLoaded()) return;
  if (FrameView* view = frames.ViewOf(frame_)) frames.ScheduleVisualUpdate(view);
}

void Document::RemoveAllEventListeners() {
  Node::RemoveAllEventListeners();
  if (EventTarget* window = DomServices::Current().html->WindowOf(*this)) {
    if (window != this) window->RemoveAllListeners();
  }
}

RefString Document::UserAgent() const {
  if (frame_ == nullptr) return RefString();
  return DomServices::Current().frame->UserAgent(frame_);
}

EventTarget* Document::WindowForImports() {
  DomHtmlHooks& html = *DomServices::Current().html;
  if (EventTarget* window = html.WindowOf(*this)) return window;
  if (imports_master_ != nullptr && imports_master_ != this) return html.WindowOf(*imports_master_);
  return nullptr;
}

CustomElementRegistry* Document::WindowRegistryForImports() {
  DomHtmlHooks& html = *DomServices::Current().html;
  if (html.WindowOf(*this) != nullptr) return html.CustomElementRegistryOf(*this);
  if (imports_master_ != nullptr && imports_master_ != this) {
    return html.CustomElementRegistryOf(*imports_master_);
  }
  return nullptr;
}

runtime_base::ParsedUrl Document::CompleteUrlForContext(const RefString& text) {
  return ResolveUrl(text);
}

ScriptTimerRegistry* Document::Timers() { return DomServices::Current().html->TimersOf(*this); }

EventTarget* Document::ExecutingWindow() { return DomServices::Current().html->WindowOf(*this); }

void Document::ExceptionThrown(ErrorEvent* event) {
  if (frame_ == nullptr || event == nullptr) return;
  ConsoleMessage message;
  message.source = kConsoleSourceScript;
  message.level = kConsoleLevelError;
  message.text = event->message().Length() != 0 ? RefStringToUtf8(event->message())
                                                : std::string("Uncaught exception");
  // The event counts lines and columns from 1 (0: unknown); the console from 0 (-1: unknown).
  const ErrorEvent::SourcePosition& position = event->position();
  message.url = RefStringToUtf8(position.file_name);
  message.line = position.line > 0 ? static_cast<int32_t>(position.line) - 1 : -1;
  message.column = position.column > 0 ? static_cast<int32_t>(position.column) - 1 : -1;
  // The window's console takes it; a frame without a window has no console and drops it.
  DomServices::Current().html->AddConsoleMessage(*this, message);
  // An attached script debugger hears of it with the thrown value.
  if (v8::Isolate* isolate = v8::Isolate::GetCurrent()) {
    if (EngineDebuggerLink* debugger = EngineDebuggerLink::From(isolate)) {
      debugger->ErrorEventReported(this, event);
    }
  }
}

FrameView* Document::View() const {
  if (frame_ == nullptr) return nullptr;
  return DomServices::Current().frame->ViewOf(frame_);
}

}  // namespace engine
