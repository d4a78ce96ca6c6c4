#include "engine/html/elements/element_image_loader.h"

#include <memory>
#include <utility>

#include "base/callback/bind.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/dom/events/event.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_trace_traits.h"
#include "engine/html/elements/image_element.h"
#include "engine/html/elements/list_elements.h"
#include "engine/html/elements/streamed_image_content.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/html_names.h"
#include "engine/html/window_object.h"

namespace engine {

std::unique_ptr<ElementImageLoader> ElementImageLoader::Create(ImageLoaderClient& client) {
  return std::make_unique<ElementImageLoader>(client);
}

ElementImageLoader::ElementImageLoader(ImageLoaderClient& client) : client_(client) {}

ElementImageLoader::~ElementImageLoader() {
  // Note: a loader that dies with its element inside a collection gave its delay back in the
  // element's pre-finalizer (ElementCollected), which also left the document's lifecycle.
  if (StyleImageContent* content = content_.Get()) content->RemoveObserver(this);
}

void ElementImageLoader::Trace(GcTracer* tracer) const { tracer->TraceMember(delayed_document_); }

void ElementImageLoader::DelayLoadEvent(Document& document) {
  if (delayed_document_ == &document) return;
  ReleaseLoadEventDelay();
  // A document shut down already waits for nothing.
  if (document.IsContextDestroyed()) return;
  delayed_document_ = &document;
  document.IncrementLoadEventDelayCount();
  SetContext(&document);
}

void ElementImageLoader::ReleaseLoadEventDelay() {
  Document* document = delayed_document_;
  if (document == nullptr) return;
  delayed_document_ = nullptr;
  SetContext(nullptr);
  // At 0 the document checks whether its loading completed.
  document->DecrementLoadEventDelayCount();
}

void ElementImageLoader::ElementCollected() {
  Document* document = delayed_document_;
  if (document == nullptr) return;
  delayed_document_ = nullptr;
  SetContext(nullptr);
  // A document dying in the same collection waits for nothing.
  if (!IsGcObjectAlive(document)) return;
  // A live one gets its delay back now. Note: at 0 that only starts the document's zero-delay
  // timer, so its load steps run on a later task, outside the collector; a window without any
  // task runner would run them at once, and keeps its count.
  WindowObject* window = WindowOfDocument(*document);
  if (window != nullptr && window->task_runner() == nullptr) return;
  document->DecrementLoadEventDelayCount();
}

void ElementImageLoader::OnContextDestroyed() {
  // Note: the notifier forgets this observer itself; leaving it here would touch its list.
  ++generation_;
  if (pending_load_event_ || pending_error_event_) image_complete_ = true;
  pending_load_event_ = pending_error_event_ = false;
  if (std::shared_ptr<GcRootHandle<HtmlElement>> root = outcome_event_root_.lock()) {
    *root = nullptr;
  }
  Document* document = delayed_document_;
  delayed_document_ = nullptr;
  // The count of a document shut down is given back as well (its load steps never run again).
  if (document != nullptr) document->DecrementLoadEventDelayCount();
}

bool IsHtmlVideoElement(const Element& element) {
  static const InternedString video("video");
  return element.IsHtmlElement() && element.localName() == video;
}

int32_t ElementImageLoader::ContentStatus() const {
  if (failed_without_content_) return kImageContentFailed;
  StyleImageContent* content = content_.Get();
  if (content == nullptr) return 0;
  switch (content->LoadingState()) {
    case StyleImageContent::kLoaded:
      return kImageContentLoaded;
    case StyleImageContent::kLoadFailed:
    case StyleImageContent::kDecodeFailed:
      return kImageContentFailed;
    default:
      return kImageContentLoading;
  }
}

base::RefPtr<gfx2d::Image> ElementImageLoader::DecodedImage() const {
  StyleImageContent* content = content_.Get();
  return content != nullptr ? content->DecodedImage() : nullptr;
}

gfx2d::ISize ElementImageLoader::ImageSize() const {
  StyleImageContent* content = content_.Get();
  return content != nullptr ? content->ImageSize() : gfx2d::ISize{};
}

void ElementImageLoader::DropContent() {
  if (StyleImageContent* content = content_.Get()) content->RemoveObserver(this);
  content_ = nullptr;
  url_.clear();
  failed_without_content_ = false;
  should_collapse_ = false;
}

void ElementImageLoader::UpdateFromElement(int32_t behavior, uint8_t) {
  Document* document = element().document();
  if (document == nullptr) return;
  const RefString source = client_.ImageSourceUrl();
  // No source at all: nothing to show and nothing to announce.
  if (source.IsNull()) {
    ++generation_;
    DropContent();
    failed_url_.clear();
    pending_load_event_ = pending_error_event_ = false;
    image_complete_ = true;
    ReleaseLoadEventDelay();
    client_.NoImageResourceToLoad();
    return;
  }
  runtime_base::ParsedUrl url = document->CompleteUrl(source);
  const std::string text = url.is_valid() && !source.IsEmpty() ? url.text() : std::string();
  // The same image again keeps its content and its outcome, unless a reload is forced.
  if (!text.empty() && text == url_ && content_.Get() != nullptr &&
      behavior != kImageUpdateForcedReload) {
    return;
  }
  ++generation_;
  DropContent();
  failed_url_.clear();
  pending_load_event_ = pending_error_event_ = false;
  image_complete_ = false;
  DelayLoadEvent(*document);
  if (text.empty()) {
    Fail(Utf8Text(source));
    return;
  }
  url_ = text;
  // The document's own image: its parser streams the bytes in.
  if (image_document_) {
    StreamedImageContent* streamed = StreamedImageContent::Create();
    content_ = streamed;
    streamed->AddObserver(this);
    return;
  }
  StyleImageFetcher* fetcher = GetStyleImageFetcher();
  StyleImageContent* content = nullptr;
  if (fetcher != nullptr) {
    StyleImageRequest request;
    request.url = text;
    request.initiator = InternedString("img");
    static QualifiedName* const crossorigin_attr = AttributeName("crossorigin");
    switch (GetCorsSettingsMode(element().GetStoredAttribute(crossorigin_attr))) {
      case kCorsSettingsNoCors:
        break;
      case kCorsSettingsAnonymous:
        request.cross_origin = kCrossOriginAnonymous;
        break;
      case kCorsSettingsUseCredentials:
        request.cross_origin = kCrossOriginUseCredentials;
        break;
    }
    content = fetcher->FetchImage(*document, request);
  }
  if (content == nullptr) {
    // The fetcher refused the request (a document without a fetcher has none to refuse it).
    Fail(text, /*collapse=*/fetcher != nullptr && fetcher->HasFetcher(*document));
    return;
  }
  content_ = content;
  content->AddObserver(this);
  // Content shared with an earlier fetch may have settled already.
  if (ContentStatus() != kImageContentLoading) ImageNotifyFinished();
}

void ElementImageLoader::ElementDidMoveToNewDocument() {
  ++generation_;
  DropContent();
  pending_load_event_ = pending_error_event_ = false;
  image_complete_ = true;
  ReleaseLoadEventDelay();
}

void ElementImageLoader::StyleImageChanged() {
  if (ContentStatus() == kImageContentLoading || image_complete_) return;
  if (pending_load_event_ || pending_error_event_) return;
  ImageNotifyFinished();
}

void ElementImageLoader::Fail(const std::string& url, bool collapse) {
  DropContent();
  failed_without_content_ = true;
  should_collapse_ = collapse;
  failed_url_ = url.empty() ? std::string(" ") : url;
  PostOutcomeEvent(false);
  client_.ImageLoadSettled();
}

void ElementImageLoader::ImageNotifyFinished() {
  const bool loaded = ContentStatus() == kImageContentLoaded;
  if (!loaded) failed_url_ = url_;
  PostOutcomeEvent(loaded);
  client_.ImageLoadSettled();
}

void ElementImageLoader::PostOutcomeEvent(bool loaded) {
  Document* document = element().document();
  if (document == nullptr) return;
  // A document shut down fires no more events.
  if (document->IsContextDestroyed()) {
    image_complete_ = true;
    ReleaseLoadEventDelay();
    return;
  }
  (loaded ? pending_load_event_ : pending_error_event_) = true;
  // The task holds the element until it runs, unless the document shuts down first. An event
  // still posted for an older start is dropped when it runs: its hold goes now.
  if (std::shared_ptr<GcRootHandle<HtmlElement>> old = outcome_event_root_.lock()) *old = nullptr;
  auto root = std::make_shared<GcRootHandle<HtmlElement>>(&element());
  outcome_event_root_ = root;
  PostTaskForDocument(
      *document, kDomManipulationTaskType,
      base::BindOnce(
          [](std::shared_ptr<GcRootHandle<HtmlElement>> root, uint64_t generation, bool loaded) {
            auto* client = dynamic_cast<ImageLoaderClient*>(root->Get());
            if (ElementImageLoader* loader =
                    client != nullptr ? client->OwnImageLoader() : nullptr) {
              loader->DispatchOutcomeEvent(generation, loaded);
            }
          },
          std::move(root), generation_, loaded));
}

void ElementImageLoader::DispatchOutcomeEvent(uint64_t generation, bool loaded) {
  // A newer start dropped this outcome (its own comes later).
  if (generation != generation_) return;
  pending_load_event_ = pending_error_event_ = false;
  image_complete_ = true;
  Event* event = Event::CreateWithCurrentTime(InternedString(loaded ? "load" : "error").string(),
                                              /*bubbles=*/false, /*cancelable=*/false);
  if (!IsHtmlVideoElement(element())) {
    (void)element().DispatchTrustedEvent(event);
    // The event is delivered in a task of its own: the reactions its listeners queued (a promise
    // resolved in a load handler) run before the next task.
    if (v8::Isolate* isolate = MainEngineInstance()) PerformMicrotaskCheckpoint(isolate);
  }
  // The document's load event waits for this one; it is released after the event.
  ReleaseLoadEventDelay();
}

}  // namespace engine
