// StyleImage: the image a style paints for an image value named by URL: a fetched image over the
// content the document's fetcher gave, or the invalid image that only keeps its URL (so a later
// serialisation or inspection still names what was asked for). And StyleImageFetcher, the
// document's image fetching as the style code asks for it.
//
//   const StyleImage* image = url_value->CacheImage(*document, kNoCrossOrigin);   // fetched once
//   if (image->IsInvalid()) ...                  // the fetch gave no content
//
// The loader installs the fetcher at start-up (SetStyleImageFetcher); without one every fetch
// gives no content, so each image is the invalid image of its URL. Style images are collected;
// main thread only.

#ifndef ENGINE_CSS_VALUES_STYLE_IMAGE_H_
#define ENGINE_CSS_VALUES_STYLE_IMAGE_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/css/values/computed_image.h"
#include "engine/heap/ref_string.h"
#include "gfx2d/geometry.h"
#include "gfx2d/image.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcTracer;

class Document;
class StyleValue;

// A size in fractional pixels (the box a container-sized image is drawn in).
struct ImageFloatSize {
  float width = 0;
  float height = 0;
};

// Watches an image's content for changes (the values that paint with other images, such as
// cross-fades, which repaint their own clients).
class StyleImageObserver {
 public:
  // The content's image changed.
  virtual void StyleImageChanged() = 0;
  // Whether the observer is about to paint the image.
  virtual bool StyleImageWillRender() = 0;

 protected:
  ~StyleImageObserver() = default;
};

// The content a fetch gave (decoded image data, owned by the loader). Collected.
class StyleImageContent {
 public:
  // Loading states: the last two are failures (the content shows nothing).
  static constexpr int32_t kNotStarted = 0;
  static constexpr int32_t kLoading = 1;
  static constexpr int32_t kLoaded = 2;
  static constexpr int32_t kLoadFailed = 3;
  static constexpr int32_t kDecodeFailed = 4;

  virtual ~StyleImageContent() = default;
  // Tells the document's fetcher of a load served from this content (for inspection tools).
  virtual void ReportCachedLoad(Document& document, const InternedString& url,
                                const InternedString& initiator) {}
  virtual void Trace(GcTracer* tracer) const {}

  // What the loader knows of the image. The defaults describe content whose image is not known
  // yet: loading, empty, not opaque.
  virtual int32_t LoadingState() const { return kLoading; }
  // The image's own size in whole pixels.
  virtual gfx2d::ISize ImageSize() const { return {}; }
  // Whether the size comes from the box it is drawn in (images without their own size), and the
  // size it takes for a box of `default_object_size`.
  virtual bool HasContainerDependentSize() const { return false; }
  virtual ImageFloatSize ConcreteSize(ImageFloatSize default_object_size) const {
    return default_object_size;
  }
  virtual bool KnownToBeOpaque() const { return false; }
  // The decoded image, with a new reference; null while there is none.
  virtual base::RefPtr<gfx2d::Image> DecodedImage() const { return nullptr; }
  // Whether the image came from another origin without its consent (an opaque response): it may
  // be drawn, but nothing the page can measure may depend on its pixels.
  virtual bool IsOpaqueResponse() const { return false; }
  // The bytes the fetch gave, shared with whoever saves them (null: not kept), and their type
  // ("" when not known).
  virtual std::shared_ptr<const std::string> EncodedData() const { return nullptr; }
  virtual std::string MimeType() const { return std::string(); }

  // Observers are not owned; each removes itself before it dies. The loader calls
  // NotifyImageChanged when the image changes.
  void AddObserver(StyleImageObserver* observer);
  void RemoveObserver(StyleImageObserver* observer);
  void NotifyImageChanged() const;
  size_t observer_count() const { return observers_.size(); }

 private:
  std::vector<StyleImageObserver*> observers_;
};

// A fetched image as computed styles hold it: the cached kind of ComputedImage.
class StyleImage : public ComputedImage {
 public:
  // Bit 0x10 of the flags byte: the invalid image.
  static constexpr uint8_t kInvalidImageFlag = 0x10;

  StyleImage() : ComputedImage(kCached) {}
  bool IsInvalid() const { return (flags_ & kInvalidImageFlag) != 0; }
  uint8_t flags() const { return flags_; }
  // The content behind the image; null for the invalid image.
  virtual StyleImageContent* Content() const { return nullptr; }
  // The URL the image was asked for.
  virtual const InternedString& Url() const = 0;

 protected:
  uint8_t flags_ = 0;
};

// An image whose fetch gave content: the content, the document it was fetched for and the URL of
// the request.
class FetchedStyleImage final : public StyleImage {
 public:
  FetchedStyleImage(StyleImageContent* content, Document* document, InternedString url)
      : content_(content), document_(document), url_(std::move(url)) {}
  StyleImageContent* Content() const override { return content_; }
  const InternedString& Url() const override { return url_; }
  Document* document() const { return document_; }
  // The resolution the image was chosen for (an image set's factor; 1 for a plain image) and
  // the value that chose it (null for a plain image).
  float scale_factor() const { return scale_factor_; }
  const StyleValue* owner() const { return owner_; }
  void SetChosenBy(const StyleValue* owner, float scale_factor) {
    owner_ = owner;
    scale_factor_ = scale_factor;
  }
  void Trace(GcTracer* tracer) const override;

 private:
  StyleImageContent* content_;
  Document* document_;
  InternedString url_;
  const StyleValue* owner_ = nullptr;
  float scale_factor_ = 1;
};

// An image whose fetch gave nothing: its URL alone, with the invalid-image flag (the low six
// bits of the flags cleared first, the top two kept).
class InvalidStyleImage final : public StyleImage {
 public:
  explicit InvalidStyleImage(InternedString url) : url_(std::move(url)) {
    flags_ = static_cast<uint8_t>((flags_ & 0xC0) | kInvalidImageFlag);
  }
  const InternedString& Url() const override { return url_; }

 private:
  InternedString url_;
};

// Cross-origin modes of an image fetch.
inline constexpr int32_t kNoCrossOrigin = 0;
inline constexpr int32_t kCrossOriginAnonymous = 1;
inline constexpr int32_t kCrossOriginUseCredentials = 2;

// What an image value asks the fetcher for.
struct StyleImageRequest {
  std::string url;
  // The value's referrer (empty: none) and its policy code, which the fetcher applies to it for
  // the request URL.
  std::string referrer;
  int32_t referrer_policy = 0;
  // Who asked, for the fetcher's records ("css" unless the value names another initiator).
  InternedString initiator;
  // With a mode other than kNoCrossOrigin the fetch checks access for the document's origin.
  int32_t cross_origin = kNoCrossOrigin;
};

class StyleImageFetcher {
 public:
  virtual ~StyleImageFetcher() = default;
  // The content for the request, or null when the fetch gives none (failed, refused, no image).
  virtual StyleImageContent* FetchImage(Document& document, const StyleImageRequest& request) = 0;
  // Whether the document has a fetcher at all (a detached document has none).
  virtual bool HasFetcher(Document& document) { return true; }
};

// Installs the fetcher (null removes it). The caller keeps it alive while installed.
void SetStyleImageFetcher(StyleImageFetcher* fetcher);
StyleImageFetcher* GetStyleImageFetcher();

// The initiator name fetches of style images report by default.
const InternedString& DefaultStyleInitiatorName();

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_STYLE_IMAGE_H_
