#include "engine/frame/in_process_frame.h"

#include "engine/bindings/core/script_world.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/event_handler_class_registry.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/parser/byte_stream_text_decoder.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/page_popup_controller.h"
#include "engine/frame/window_proxy.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

uint64_t g_next_frame_id = 1;

}  // namespace

InProcessFrame::InProcessFrame(v8::Isolate* isolate, InProcessFrame* parent)
    : isolate_(isolate),
      parent_(parent),
      id_(g_next_frame_id++),
      script_(std::make_unique<FrameScriptController>(this)),
      event_handler_(std::make_unique<FrameEventHandler>(this)) {
  if (parent_ == nullptr) return;
  if (parent_->last_child_ != nullptr) {
    parent_->last_child_->next_sibling_ = this;
    HeapWriteBarrier(parent_->last_child_, this);
  } else {
    parent_->first_child_ = this;
  }
  parent_->last_child_ = this;
  HeapWriteBarrier(parent_, this);
}

InProcessFrame::~InProcessFrame() = default;

float InProcessFrame::PageDeviceScaleFactor() const {
  const InProcessFrame* root = this;
  while (root->parent_ != nullptr) root = root->parent_;
  return root->device_scale_factor_;
}

void InProcessFrame::set_opener(InProcessFrame* opener) {
  opener_ = opener;
  HeapWriteBarrier(this, opener_);
}

void InProcessFrame::set_owner_element(Element* owner) {
  owner_element_ = owner;
  HeapWriteBarrier(this, owner_element_);
}

void InProcessFrame::Trace(GcTracer* tracer) const {
  tracer->TraceMember(parent_);
  tracer->TraceMember(first_child_);
  tracer->TraceMember(last_child_);
  tracer->TraceMember(next_sibling_);
  tracer->TraceMember(opener_);
  tracer->TraceMember(owner_element_);
  tracer->TraceMember(document_);
  tracer->TraceMember(window_);
  tracer->TraceMember(page_popup_controller_);
  event_handler_->Trace(tracer);
}

bool InProcessFrame::IsCrossOriginToParent() const {
  if (parent_ == nullptr || document_ == nullptr || parent_->document() == nullptr) return false;
  return !document_->origin().CanAccess(parent_->document()->origin());
}

void InProcessFrame::Navigate(std::string url, base::RefPtr<runtime_base::SecurityOrigin> origin) {
  // Nothing of the old document's input state reaches the new one.
  event_handler_->Clear();
  bool first = document_ == nullptr;
  if (!first) script_->ClearForNavigation();
  if (window_ != nullptr) window_->DetachFrame();
  if (document_ != nullptr) document_->set_frame(nullptr);
  document_ = MakeNode<Document>(std::move(url), std::move(origin));
  document_->set_frame(this);
  document_->set_cookie_url(runtime_base::ParsedUrl(document_->url()));
  window_ = MakeGarbageCollected<WindowObject>(this, document_);
  if (!first) loader_.showing_initial_empty_document = false;
  window_->set_embedder(window_embedder_);
  script_->UpdateDocument();
  DomServices::Current().probes->DidCommitDocument(document_);
}

MarkupDocumentParser* InProcessFrame::BeginHtmlDocument(
    std::string url, base::RefPtr<runtime_base::SecurityOrigin> origin,
    base::RefPtr<base::TaskRunner> runner) {
  bool first = document_ == nullptr;
  if (!first) script_->ClearForNavigation();
  if (window_ != nullptr) window_->DetachFrame();
  if (document_ != nullptr) document_->set_frame(nullptr);
  DocumentInit init = DocumentInit::Create(std::move(url), nullptr);
  init.origin = std::move(origin);
  document_ = HtmlDocument::Create(init);
  document_->set_frame(this);
  // The document is made before it joins the frame: its cookies are those of its own URL.
  document_->set_cookie_url(runtime_base::ParsedUrl(document_->url()));
  window_ = MakeGarbageCollected<WindowObject>(this, document_);
  window_->set_embedder(window_embedder_);
  if (runner != nullptr) window_->SetTaskRunner(std::move(runner));
  if (!first) loader_.showing_initial_empty_document = false;
  script_->UpdateDocument();
  DomServices::Current().probes->DidCommitDocument(document_);
  return document_->ImplicitOpen();
}

void InProcessFrame::LoadHtml(std::string url, base::RefPtr<runtime_base::SecurityOrigin> origin,
                              const std::string& markup, base::RefPtr<base::TaskRunner> runner) {
  // The parser pauses at external scripts; Finish waits for them.
  MarkupDocumentParser* parser = BeginHtmlDocument(std::move(url), std::move(origin), runner);
  RefString text;
  MakeRefStringFromUtf8(&text, markup.data(), markup.size());
  parser->Append(text);
  parser->Finish();
}

void InProcessFrame::LoadHtmlBytes(std::string url,
                                   base::RefPtr<runtime_base::SecurityOrigin> origin,
                                   std::unique_ptr<ByteStreamTextDecoder> decoder,
                                   const std::string& bytes, base::RefPtr<base::TaskRunner> runner,
                                   const std::function<void(Document*)>& document_made) {
  MarkupDocumentParser* parser = BeginHtmlDocument(std::move(url), std::move(origin), runner);
  if (document_made) document_made(document_);
  (void)script_->window_proxies().ForWorld(MainScriptWorld())->InitializeIfNeeded();
  parser->SetDecoder(std::move(decoder));
  parser->AppendBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  parser->Finish();
}

void InProcessFrame::set_window_embedder(WindowEmbedder* embedder) {
  window_embedder_ = embedder;
  if (window_ != nullptr) window_->set_embedder(embedder);
}

void InProcessFrame::ReplaceDocumentWhileRunningScriptUrl(const std::string& text,
                                                          Document* ran_script) {
  loader_.replaced_documents.push_back(text);
  Navigate(ran_script->url(), ran_script->origin_ref());
  document_->set_text(text);
}

void InProcessFrame::Detach() {
  // The page stops counting the frame's listening targets.
  if (EventHandlerClassRegistry* registry = EventHandlerClassRegistry::ForFrame(this)) {
    if (document_ != nullptr) registry->DocumentDetached(document_);
    if (window_ != nullptr) registry->RemoveTarget(window_);
  }
  // Timer actions hold script values: they go before the contexts do.
  if (window_ != nullptr) window_->StopTimers();
  script_->ClearForClose();
  script_->window_proxies().DestroyAll();
  event_handler_->Clear();
  has_page_ = false;
  detached_ = true;
  owner_element_ = nullptr;
  // The frame leaves its parent's children.
  if (parent_ == nullptr) return;
  InProcessFrame* previous = nullptr;
  for (InProcessFrame* child = parent_->first_child_; child != nullptr;
       child = child->next_sibling_) {
    if (child != this) {
      previous = child;
      continue;
    }
    if (previous != nullptr) {
      previous->next_sibling_ = next_sibling_;
      HeapWriteBarrier(previous, next_sibling_);
    } else {
      parent_->first_child_ = next_sibling_;
      HeapWriteBarrier(parent_, next_sibling_);
    }
    if (parent_->last_child_ == this) parent_->last_child_ = previous;
    next_sibling_ = nullptr;
    return;
  }
}

}  // namespace engine
