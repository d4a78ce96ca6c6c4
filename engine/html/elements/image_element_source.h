// An image element as the source of an image for canvas drawing and image bitmaps: its loaded
// image, whether it is ready, its size and whether it would taint a canvas.
//
//   ImageElementSource source(element);
//   ImageSourceStatus status;
//   base::RefPtr<gfx2d::Image> image = source.GetSourceImageForCanvas(&status, 2, 0, {});
//   if (status == kImageSourceIncomplete) ...   // still loading: nothing to draw yet
//
// Borrowed over the element for the length of one use; the document's thread only.

#ifndef ENGINE_HTML_ELEMENTS_IMAGE_ELEMENT_SOURCE_H_
#define ENGINE_HTML_ELEMENTS_IMAGE_ELEMENT_SOURCE_H_

#include <stdint.h>

#include <string>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/image.h"

namespace runtime_base {
class SecurityOrigin;
}

namespace engine {

class ImageElement;

enum ImageSourceStatus : int32_t {
  kImageSourceNormal = 0,
  kImageSourceUndecodable = 1,
  kImageSourceIncomplete = 3,
};

// A size in pixels, fractions kept.
struct ImageSourceSize {
  float width = 0;
  float height = 0;
};

class ImageElementSource {
 public:
  explicit ImageElementSource(const ImageElement& element) : element_(&element) {}
  virtual ~ImageElementSource() = default;

  // The image to draw, with its status: incomplete while the load or its event is pending or
  // there is no content, undecodable when the load or the decoding failed.
  virtual base::RefPtr<gfx2d::Image> GetSourceImageForCanvas(ImageSourceStatus* status,
                                                             int32_t acceleration_hint,
                                                             int32_t snapshot_reason,
                                                             ImageSourceSize default_size) const;
  // Image elements of this loader hold raster images only.
  virtual bool IsSvgSource() const { return false; }
  // True when the content came from another origin without its consent.
  virtual bool WouldTaintOrigin(const runtime_base::SecurityOrigin& origin) const;
  // How the response the image came in was answered: what a canvas's taint cache keys its
  // answers by besides the URL.
  enum ResponseMode : int32_t { kNoResponse = 0, kOpaqueResponse = 1, kReadableResponse = 2 };
  virtual ResponseMode ResponseCorsMode() const;
  virtual ImageSourceSize ElementSize(ImageSourceSize default_size) const;
  virtual ImageSourceSize DefaultDestinationSize(ImageSourceSize default_size) const {
    return ElementSize(default_size);
  }
  virtual std::string SourceUrl() const;
  // The size of the image GetSourceImageForCanvas gives; 0 when it gives none.
  virtual int32_t SourceWidth() const;
  virtual int32_t SourceHeight() const;
  virtual bool IsOpaque() const;

 protected:
  // For sources that answer every operation themselves.
  ImageElementSource() = default;

 private:
  const ImageElement* element_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_IMAGE_ELEMENT_SOURCE_H_
