/*
 * Tells the parent picture element when something that may affect its choice of source changes:
 * one of four attributes, the result of the media query, or the element's place in the tree.
 * SetMediaQueryList ties the media attribute to a query list whose changes come back through
 * SourceMediaListener::Call. Insertion and removal also reach element parents through the media
 * source hooks. Error events are a separate path: a posted task holds the element, and a newer
 * request or a cancellation empties that hold.
 */
#include "engine/html/elements/source_element.h"

#include <memory>
#include <utility>

#include "base/callback/bind.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/css/cssom/document_media_matcher.h"
#include "engine/dom/events/event.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/elements/picture_element.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/html_media_support.h"
#include "engine/html/html_names.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

struct SourceNames {
  QualifiedName* srcset = AttributeName("srcset");
  QualifiedName* sizes = AttributeName("sizes");
  QualifiedName* media = AttributeName("media");
  QualifiedName* type = AttributeName("type");
};

const SourceNames& Names() {
  static const SourceNames* const names = new SourceNames;
  return *names;
}

// The picture element that `source` offers candidates to, or null.
PictureElement* PictureParent(SourceElement& source) {
  return ToPictureElement(source.parentNode());
}

}  // namespace

// The picture is looked up at each call, so a change reaches the current parent and does nothing
// outside a picture.
void SourceMediaListener::Call(MediaQueryList*) {
  if (element_ == nullptr) return;
  if (PictureElement* picture = PictureParent(*element_)) picture->SourceOrMediaChanged();
}

void SourceMediaListener::TraceListener(GcTracer* tracer) const { tracer->TraceMember(element_); }

SourceElement* SourceElement::Create(Document& document) {
  return MakeNode<SourceElement>(&document);
}

SourceElement::SourceElement(Document* document)
    : HtmlElement(GetHtmlNames().source_tag, document),
      listener_(MakeGarbageCollected<SourceMediaListener>(this)) {}

void SourceElement::Trace(GcTracer* tracer) const {
  tracer->TraceMember(media_query_list_);
  tracer->TraceMember(listener_);
  HtmlElement::Trace(tracer);
}

void SourceElement::OnAttributeChanged(const AttributeChange& change) {
  HtmlElement::OnAttributeChanged(change);
  const SourceNames& names = Names();
  // The list is replaced before the picture is told, so the new condition is in place when the
  // picture reacts.
  if (change.name == names.media) SetMediaQueryList(change.new_value);
  if (change.name == names.srcset || change.name == names.sizes || change.name == names.media ||
      change.name == names.type) {
    if (PictureElement* picture = PictureParent(*this)) picture->SourceOrMediaChanged();
  }
}

void SourceElement::ScheduleErrorEvent() {
  Document* document = this->document();
  if (document == nullptr) return;
  // The earlier event, if one waits, is dropped: its task finds no element.
  if (std::shared_ptr<GcRootHandle<SourceElement>> old = pending_error_event_.lock()) {
    *old = nullptr;
  }
  // The task owns this root and the element keeps only a weak pointer to it. The root keeps the
  // element alive until the event fires, and once the task is gone lock() yields null. Two calls
  // before either task runs empty the first root, so one event fires.
  auto root = std::make_shared<GcRootHandle<SourceElement>>(this);
  pending_error_event_ = root;
  PostTaskForDocument(*document, kDomManipulationTaskType,
                      base::BindOnce(
                          [](std::shared_ptr<GcRootHandle<SourceElement>> root) {
                            SourceElement* element = root->Get();
                            if (element == nullptr) return;
                            *root = nullptr;
                            Event* event = Event::CreateWithCurrentTime(
                                InternedString("error").string(), /*bubbles=*/false,
                                /*cancelable=*/true);
                            (void)element->DispatchTrustedEvent(event);
                            // Reactions its listeners queued run before the next task.
                            if (v8::Isolate* isolate = MainEngineInstance()) {
                              PerformMicrotaskCheckpoint(isolate);
                            }
                          },
                          std::move(root)));
}

void SourceElement::CancelErrorEvent() {
  // The task stays posted; emptying its root makes it return without firing. Once the event has
  // fired there is nothing left to empty.
  if (std::shared_ptr<GcRootHandle<SourceElement>> old = pending_error_event_.lock()) {
    *old = nullptr;
  }
}

void SourceElement::SetMediaQueryList(const RefString& media) {
  // The listener is detached first: the old list could otherwise go on reporting flips of a
  // condition the element no longer has.
  if (media_query_list_ != nullptr) media_query_list_->RemoveListener(listener_);
  media_query_list_ = nullptr;
  if (media.IsNull() || media.IsEmpty()) return;
  Document* document = this->document();
  DocumentMediaMatcher* matcher =
      document != nullptr ? EnsureMediaQueryListRegistry(*document) : nullptr;
  if (matcher == nullptr) return;
  media_query_list_ = matcher->MatchMedia(media);
  if (media_query_list_ != nullptr) media_query_list_->AddListener(listener_);
}

int32_t SourceElement::InsertedInto(ParentNode* insertion_point) {
  int32_t result = HtmlElement::InsertedInto(insertion_point);
  // The parent is also set when only an ancestor was inserted, so the hook runs in that case too.
  if (Node* parent = parentNode(); parent != nullptr && parent->IsElementNode()) {
    if (auto inserted = GetMediaSourceChildHooks().inserted) {
      inserted(*static_cast<Element*>(parent), *this);
    }
  }
  if (PictureElement* picture = PictureParent(*this)) {
    // Its condition's flips matter again (a removal from a picture dropped the listener).
    if (media_query_list_ != nullptr) media_query_list_->AddListener(listener_);
    picture->SourceOrMediaChanged();
  }
  return result;
}

void SourceElement::RemovedFrom(ParentNode* insertion_point) {
  // The parent the element left: its parent element, or the insertion point itself.
  Node* parent = parentNode();
  // When only an ancestor is removed, parentNode() is still set: taking out a div that holds a
  // video with this source leaves the video as parent, so the removed hook is not called.
  const bool removed_itself = parent == nullptr;
  if (parent == nullptr) parent = insertion_point;
  // A media parent is told only when the source itself left it.
  if (removed_itself && parent != nullptr && parent->IsElementNode()) {
    if (auto removed = GetMediaSourceChildHooks().removed) {
      removed(*static_cast<Element*>(parent), *this);
    }
  }
  // Unlike the hook above, this also happens when the picture was removed with the source still
  // inside it.
  if (PictureElement* picture = ToPictureElement(parent)) {
    if (media_query_list_ != nullptr) media_query_list_->RemoveListener(listener_);
    picture->SourceOrMediaChanged();
  }
  HtmlElement::RemovedFrom(insertion_point);
}

void SourceElement::DidMoveToNewDocument(Document* old_document) {
  // The old list came from the former document's matcher, so it is rebuilt from the stored
  // attribute with the current document's.
  SetMediaQueryList(GetStoredAttribute(Names().media));
  HtmlElement::DidMoveToNewDocument(old_document);
}

}  // namespace engine
