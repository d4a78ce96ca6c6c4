#include "engine/frame/page/frame_style_images.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "engine/css/values/style_image.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/elements/image_candidate.h"
#include "gfx2d/bitmap.h"
#include "runtime_base/loader/cross_origin_fetch.h"
#include "runtime_base/loader/mime_types.h"
#include "runtime_base/media/image_decoding.h"

namespace engine {
namespace {

// The content of one fetch: loading until the bytes arrive, then the decoded image, or a failure
// when the fetch failed or the bytes are no image this system decodes.
class FetchedImageContent final : public StyleImageContent {
 public:
  int32_t LoadingState() const override { return state_; }
  gfx2d::ISize ImageSize() const override {
    if (image_ == nullptr) return {};
    return {image_->width(), image_->height()};
  }
  bool KnownToBeOpaque() const override { return opaque_; }
  base::RefPtr<gfx2d::Image> DecodedImage() const override { return image_; }
  bool IsOpaqueResponse() const override { return opaque_response_; }
  std::shared_ptr<const std::string> EncodedData() const override { return encoded_; }
  std::string MimeType() const override { return mime_type_; }

  void Finish(bool ok, const std::string& bytes, runtime_base::FetchResponseType type) {
    if (state_ != kLoading) return;
    opaque_response_ = type == runtime_base::FetchResponseType::kOpaque;
    gfx2d::Bitmap bitmap;
    if (!ok) {
      state_ = kLoadFailed;
    } else if (!runtime_base::DecodeImageBytes(bytes.data(), bytes.size(), &bitmap) ||
               bitmap.width() <= 0 || bitmap.height() <= 0) {
      state_ = kDecodeFailed;
    } else {
      opaque_ = bitmap.IsOpaque();
      image_ = gfx2d::Image::MakeFromBitmap(bitmap);
      state_ = image_ != nullptr ? kLoaded : kDecodeFailed;
      // The bytes stay for saving the page: once per fetch, shared by every value and element
      // showing the image.
      if (state_ == kLoaded) {
        encoded_ = std::make_shared<const std::string>(bytes);
        mime_type_ = runtime_base::SniffMimeType(bytes);
      }
    }
    NotifyImageChanged();
  }

 private:
  int32_t state_ = kLoading;
  bool opaque_ = false;
  bool opaque_response_ = false;
  base::RefPtr<gfx2d::Image> image_;
  std::shared_ptr<const std::string> encoded_;
  std::string mime_type_;
};

runtime_base::FetchCorsMode CorsModeOf(int32_t cross_origin) {
  switch (cross_origin) {
    case kCrossOriginAnonymous:
      return runtime_base::FetchCorsMode::kAnonymous;
    case kCrossOriginUseCredentials:
      return runtime_base::FetchCorsMode::kUseCredentials;
    default:
      return runtime_base::FetchCorsMode::kNoCors;
  }
}

class FrameStyleImageFetcher final : public StyleImageFetcher {
 public:
  StyleImageContent* FetchImage(Document& document, const StyleImageRequest& request) override {
    InProcessFrame* frame = FrameOf(document);
    if (frame == nullptr || request.url.empty()) return nullptr;
    // Values of different rules that name one URL share one fetch for as long as one of them
    // keeps its content.
    Key key{&document, request.url, request.cross_origin};
    auto found = fetches_.find(key);
    if (found != fetches_.end() && found->second.document.Get() == &document) {
      if (StyleImageContent* shared = found->second.content.Get()) return shared;
    }
    auto* content = MakeGarbageCollected<FetchedImageContent>();
    DropGoneFetches();
    fetches_[key] = {GcWeakRootHandle<Document>(&document),
                     GcWeakRootHandle<StyleImageContent>(content)};
    // The fetch keeps the content until it answers; the frame's fetcher answers on a task of its
    // own, never inside this call.
    frame->script_response_fetcher()(
        request.url, CorsModeOf(request.cross_origin),
        [content = GcRootHandle<FetchedImageContent>(content)](bool ok, const std::string& bytes,
                                                               runtime_base::FetchResponseType type) {
          content.Get()->Finish(ok, bytes, type);
        });
    return content;
  }
  bool HasFetcher(Document& document) override { return FrameOf(document) != nullptr; }

  // Whether a fetch of `url` for `document` has its image loaded and still shared.
  bool HasLoadedImage(Document& document, const std::string& url) const {
    auto found = fetches_.find(Key{&document, url, kNoCrossOrigin});
    if (found == fetches_.end() || found->second.document.Get() != &document) return false;
    StyleImageContent* content = found->second.content.Get();
    return content != nullptr && content->LoadingState() == StyleImageContent::kLoaded;
  }

 private:
  using Key = std::tuple<const Document*, std::string, int32_t>;
  struct Fetch {
    GcWeakRootHandle<Document> document;
    GcWeakRootHandle<StyleImageContent> content;
  };

  // Forgets the fetches whose document or content is gone, once the table has doubled since the
  // last sweep.
  void DropGoneFetches() {
    if (fetches_.size() < 2 * swept_size_ + 16) return;
    std::erase_if(fetches_, [](const auto& entry) {
      return entry.second.document.Get() == nullptr || entry.second.content.Get() == nullptr;
    });
    swept_size_ = fetches_.size();
  }

  // The frame whose fetcher serves `document`: its current document's frame, with a fetcher.
  static InProcessFrame* FrameOf(Document& document) {
    InProcessFrame* frame = document.frame();
    if (frame == nullptr || frame->document() != &document) return nullptr;
    if (!frame->script_response_fetcher()) return nullptr;
    return frame;
  }

  std::map<Key, Fetch> fetches_;
  size_t swept_size_ = 0;
};

FrameStyleImageFetcher& StyleImages() {
  static FrameStyleImageFetcher* fetcher = new FrameStyleImageFetcher;
  return *fetcher;
}

bool IsImageInMemoryCache(Document& document, const std::string& url) {
  return StyleImages().HasLoadedImage(document, url);
}

}  // namespace

void InstallFrameStyleImages() {
  SetStyleImageFetcher(&StyleImages());
  SetImageMemoryCacheQuery(&IsImageInMemoryCache);
}

void UninstallFrameStyleImages() {
  if (GetStyleImageFetcher() == &StyleImages()) SetStyleImageFetcher(nullptr);
  SetImageMemoryCacheQuery(nullptr);
}

}  // namespace engine
