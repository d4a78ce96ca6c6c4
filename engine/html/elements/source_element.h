// SourceElement: the HTML source element, a child of a picture that offers an image candidate
// (srcset, sizes, type) under a media condition (media). It tells its picture parent when it is
// inserted or removed or when one of those attributes changes, and keeps a live media query list
// for its media attribute so that the picture chooses again when the condition flips. Under an
// audio or video parent it offers a media resource (src, type): it tells that parent when it is
// inserted or removed (through the media layer's hooks, html_media_support.h).
//
//   <picture><source media="(min-width: 30px)" srcset=wide.png><img src=narrow.png></picture>
//   // resizing the view across 30px makes the img load the other image
//
// Collected with its node arena; main thread only.

#ifndef ENGINE_HTML_ELEMENTS_SOURCE_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_SOURCE_ELEMENT_H_

#include <memory>

#include "engine/css/cssom/media_query_list.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

class SourceElement;

// The listener a source keeps with its media query list: a flip of the condition makes the
// source's picture parent choose again.
class SourceMediaListener final : public MediaQueryListListener {
 public:
  explicit SourceMediaListener(SourceElement* element) : element_(element) {}
  void Call(MediaQueryList* list) override;
  void TraceListener(GcTracer* tracer) const override;

 private:
  SourceElement* element_;
};

class SourceElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  static SourceElement* Create(Document& document);
  explicit SourceElement(Document* document);
  void Trace(GcTracer* tracer) const override;

  void OnAttributeChanged(const AttributeChange& change) override;
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  void DidMoveToNewDocument(Document* old_document) override;

  // Fires an error event at the element on a later task (a media element could not load this
  // source). A new request replaces one still waiting, so two in a row fire once.
  void ScheduleErrorEvent();
  // Whether an error event waits for its task.
  bool error_event_pending() const { return !pending_error_event_.expired(); }
  // Drops the error event that waits for its task, if any.
  void CancelErrorEvent();

  // Rebuilds the media query list from `media` for the element's document (none for a null or
  // empty text) and registers the listener with it.
  void SetMediaQueryList(const RefString& media);

  MediaQueryList* media_query_list() const { return media_query_list_; }
  SourceMediaListener* listener() const { return listener_; }

 private:
  MediaQueryList* media_query_list_ = nullptr;
  SourceMediaListener* listener_ = nullptr;
  // The hold on the element of the waiting error event's task; clearing it cancels the task.
  std::weak_ptr<GcRootHandle<SourceElement>> pending_error_event_;
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_SOURCE_ELEMENT_H_
