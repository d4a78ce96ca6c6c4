// ElementImageLoader: the image loading of an image element. It fetches the element's chosen
// source through the document's image fetcher (the one style images use, so a page's images come
// from wherever its other resources may), keeps the content that the fetch gives, holds the
// document's load event back while a load is under way and fires `load` or `error` at the
// element on a later task once the content has decoded or failed.
//
//   auto loader = engine::ElementImageLoader::Create(*image);
//   loader->UpdateFromElement(engine::kImageUpdateAfterAttributeChange, kLinkPolicyDefault);
//   // ... the bytes arrive: load fires on a task, image->NaturalWidth() reads the image's width
//
// The element owns its loader and traces it (the document whose load event it holds back). The
// loader roots its content while it holds it; it never roots its element, so an element whose
// load never ends still goes with its document. While a load is under way the element reports
// pending activity, which keeps its wrapper (and so the element) alive; an element nothing holds
// may be collected mid-load, and then gives the load-event delay back (ElementCollected).
//
// The delay is always given back: after the outcome event, on a new start without a source, on
// a move to another document, at the document's shutdown (the loader follows its document's
// lifecycle while it delays it) and when the element is collected. A posted outcome event keeps
// its element alive only until it runs or the document shuts down. Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_ELEMENT_IMAGE_LOADER_H_
#define ENGINE_HTML_ELEMENTS_ELEMENT_IMAGE_LOADER_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/css/values/style_image.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

class Document;
class Element;
class ElementImageLoader;
class HtmlElement;

// Why the loader looks at its element's source again.
inline constexpr int32_t kImageUpdateOnInsertion = 0;
inline constexpr int32_t kImageUpdateAfterAttributeChange = 1;
inline constexpr int32_t kImageUpdateAfterViewportChange = 2;
inline constexpr int32_t kImageUpdateForcedReload = 3;

// Content statuses as the element reads them.
inline constexpr int32_t kImageContentLoading = 1;
inline constexpr int32_t kImageContentLoaded = 2;
inline constexpr int32_t kImageContentFailed = 3;

// What the loader needs of the element it loads for (the image element, and the object and embed
// elements showing an image): the element, its source, its own loader, and two notices.
class ImageLoaderClient {
 public:
  virtual HtmlElement& ImageLoaderElement() = 0;
  // The source to load (null: none).
  virtual RefString ImageSourceUrl() = 0;
  // The element names no source at all.
  virtual void NoImageResourceToLoad() {}
  // The content settled (loaded or failed).
  virtual void ImageLoadSettled() {}
  virtual ElementImageLoader* OwnImageLoader() = 0;

 protected:
  ~ImageLoaderClient() = default;
};

// Whether `element` is an HTML video element: its loader loads only the poster, and fires neither
// load nor error at it.
bool IsHtmlVideoElement(const Element& element);

class ElementImageLoader final : private StyleImageObserver, private LifecycleObserver {
 public:
  static std::unique_ptr<ElementImageLoader> Create(ImageLoaderClient& client);
  // Note: `client` is not asked anything here: the element may still be under construction.
  explicit ElementImageLoader(ImageLoaderClient& client);
  ~ElementImageLoader();
  ElementImageLoader(const ElementImageLoader&) = delete;
  ElementImageLoader& operator=(const ElementImageLoader&) = delete;
  void Trace(GcTracer* tracer) const;

  // Fetches the element's image source (resolved against its document) unless the content
  // already is that URL's and the update is not a forced reload. An empty source drops the
  // content; a source present but empty, or one that does not resolve, fails with an error event.
  void UpdateFromElement(int32_t behavior, uint8_t referrer_policy);
  // The element moved to another document: a load under way is given up, and the next update
  // fetches for the new document.
  void ElementDidMoveToNewDocument();

  // The content: null before a load; its status (loading, loaded, failed).
  bool has_content() const { return content_.Get() != nullptr || failed_without_content_; }
  int32_t ContentStatus() const;
  bool ContentHasError() const { return ContentStatus() == kImageContentFailed; }
  // The decoded image, or null.
  base::RefPtr<gfx2d::Image> DecodedImage() const;
  gfx2d::ISize ImageSize() const;
  StyleImageContent* content() const { return content_.Get(); }
  // The URL of the content ("" without).
  const std::string& content_url() const { return url_; }
  // The URL of the last load that failed ("" after a success or a new start).
  const std::string& failed_url() const { return failed_url_; }

  bool pending_load_event() const { return pending_load_event_; }
  bool pending_error_event() const { return pending_error_event_; }
  // The outcome of the content is known and its event was fired (or there is no load).
  bool image_complete() const { return image_complete_; }
  // A load under way or an outcome event still to fire.
  bool HasPendingActivity() const {
    return pending_load_event_ || pending_error_event_ || ContentStatus() == kImageContentLoading;
  }
  // The load failed because the fetch was refused before it began: the element leaves no box
  // rather than showing its fallback.
  bool should_collapse() const { return should_collapse_; }
  // The loader holds a document's load event back.
  bool delays_load_event() const { return delayed_document_ != nullptr; }
  // The element shows the image of a document made for that one image: the loader fetches
  // nothing and holds streamed content (StreamedImageContent) that the document's parser fills.
  void set_image_document(bool on) { image_document_ = on; }
  bool image_document() const { return image_document_; }

  // Called by the element's pre-finalizer, in the collection that found the element dead: a
  // document still alive gets its load-event delay back. Allocates nothing on the collected heap.
  void ElementCollected();

 private:
  // The document shut down: its load event is waited for no more, and no outcome event fires.
  void OnContextDestroyed() override;
  void StyleImageChanged() override;
  bool StyleImageWillRender() override { return true; }
  // The content settled: the event of its outcome is fired on a task, the element told now.
  void ImageNotifyFinished();
  void Fail(const std::string& url, bool collapse = false);
  void PostOutcomeEvent(bool loaded);
  void DispatchOutcomeEvent(uint64_t generation, bool loaded);
  void DropContent();
  void DelayLoadEvent(Document& document);
  void ReleaseLoadEventDelay();

  HtmlElement& element() { return client_.ImageLoaderElement(); }

  ImageLoaderClient& client_;
  GcRootHandle<StyleImageContent> content_;
  std::string url_;
  std::string failed_url_;
  // Counts the starts, so an event posted for an older load is dropped.
  uint64_t generation_ = 0;
  // The document whose load event waits for this load, or null; while set, the loader follows
  // the document's lifecycle.
  Document* delayed_document_ = nullptr;
  // The root of the element held by the posted outcome event, while the event waits; cleared
  // at the document's shutdown, so that a task never run keeps no torn-down page.
  std::weak_ptr<GcRootHandle<HtmlElement>> outcome_event_root_;
  bool pending_load_event_ = false;
  bool pending_error_event_ = false;
  bool image_complete_ = true;
  bool failed_without_content_ = false;
  bool should_collapse_ = false;
  bool image_document_ = false;
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_ELEMENT_IMAGE_LOADER_H_
