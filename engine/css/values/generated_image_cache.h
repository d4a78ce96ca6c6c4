// What painting needs of a generated image value (a gradient, for now) to share its images:
// whether a layout node (a client) is registered with the value, the image cached for a size,
// and the insertion of a newly made image. Layout registers and unregisters the clients.
//
//   if (!GeneratedImageHasClient(value, client)) return nullptr;
//   if (GeneratedImage* image = GeneratedImageCachedImage(value, client, size)) ...
//   GeneratedImagePutImage(value, size, std::move(made));
//
// Cached images are counted references; the cache keeps one per size while some client uses
// that size. Main thread only.

#ifndef ENGINE_CSS_VALUES_GENERATED_IMAGE_CACHE_H_
#define ENGINE_CSS_VALUES_GENERATED_IMAGE_CACHE_H_

#include <stdint.h>

#include "base/memory/ref_counted_object.h"

namespace runtime_base {
class LayoutNodeBase;
}  // namespace runtime_base

namespace engine {

class StyleValue;

struct GeneratedImageSize {
  int32_t width = 0;
  int32_t height = 0;
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const GeneratedImageSize&, const GeneratedImageSize&) = default;
};

// An image a generated image value made for one size.
class GeneratedImage : public base::RefCountedObject {
 public:
  explicit GeneratedImage(GeneratedImageSize size) : size_(size) {}
  GeneratedImageSize size() const { return size_; }

 private:
  GeneratedImageSize size_;
};

// Registers one more use of `value` by `client` at `size` (an empty size counts no size).
void GeneratedImageAddClient(const StyleValue& value, const runtime_base::LayoutNodeBase* client,
                             GeneratedImageSize size);
// Drops one registration of a registered client; a size that loses its last registration
// drops its cached image.
void GeneratedImageRemoveClient(const StyleValue& value,
                                const runtime_base::LayoutNodeBase* client);
bool GeneratedImageHasClient(const StyleValue& value, const runtime_base::LayoutNodeBase* client);
// Moves a registered client to `size` when it was registered at another one, then answers the
// image cached for `size` (no reference added), or null.
GeneratedImage* GeneratedImageCachedImage(const StyleValue& value,
                                          const runtime_base::LayoutNodeBase* client,
                                          GeneratedImageSize size);
// Caches `image` for `size`; an image already cached for the size stays and `image` is dropped.
void GeneratedImagePutImage(const StyleValue& value, GeneratedImageSize size,
                            base::RefPtr<GeneratedImage> image);
// Forgets the value's clients and releases its cached images (the value is being finalised).
void GeneratedImageDispose(const StyleValue& value);

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_GENERATED_IMAGE_CACHE_H_
