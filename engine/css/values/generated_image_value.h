// GeneratedImageValue: the common part of the style values that generate an image instead of
// naming one (cross-fades, paint images and the three gradient classes derive from it). It
// remembers which clients (the layout nodes that paint the value) use it at which sizes, keeps
// one image per size in use, and roots the value while any client uses it.
//
//   value->AddClient(client, {100, 50});                 // the value is rooted now
//   gfx2d::Image* image = value->CachedImage(client, {100, 50});   // null until one is made
//   if (image == nullptr) value->CacheImage({100, 50}, MakeTheImage(...));
//   value->RemoveClient(client);                         // unrooted: the last client left
//
// A size counts once per client registration at it; a size with no registration left loses its
// image. Sizes with a width or height of 0 or less are registered for the client but neither
// counted nor cached. Each client must be removed as many times as it was added. The tables live
// in the value and are freed with it. Main thread (the value's heap); images may be released on
// any thread (their counts are atomic).
//
// What is cached depends on the value class: cross-fades and paint images cache pixels (a
// gfx2d::Image, through CachedImage and CacheImage); a gradient caches a GradientImage, a size
// and the shader that fills it (through GradientStyleValue's own accessors). Both are counted
// objects of one base, so the table holds either, and each accessor checks the class.

#ifndef ENGINE_CSS_VALUES_GENERATED_IMAGE_VALUE_H_
#define ENGINE_CSS_VALUES_GENERATED_IMAGE_VALUE_H_

#include <stdint.h>

#include "base/memory/ref_counted_object.h"
#include "engine/css/values/computed_image.h"
#include "engine/css/values/style_value.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/open_hash_table.h"
#include "gfx2d/geometry.h"
#include "gfx2d/image.h"

namespace runtime_base {
class ComputedStyle;
}  // namespace runtime_base

namespace engine {

class Document;

// What a generated image needs of a layout node that paints it (implemented by layout).
class GeneratedImageClient {
 public:
  // The document the client lays out.
  virtual Document& ClientDocument() const = 0;
  // The style the client paints in (its colours, font and zoom), or null before it has one.
  virtual runtime_base::ComputedStyle* ClientStyle() const = 0;
  // The image of `value` changed: the client repaints what shows it.
  virtual void GeneratedImageChanged(const StyleValue& value) = 0;
  // Whether the client is about to paint the image (for example, it is visible).
  virtual bool WillRenderGeneratedImage() = 0;

 protected:
  ~GeneratedImageClient() = default;
};

// Whether a size has a width or height of 0 or less (such sizes are never counted or cached).
bool IsEmptySize(gfx2d::ISize size);

// The size key of the size tables: (width, height) packed into 64 bits, so that (0, 0) is the
// empty key and (-1, -1) the deleted one.
struct ImageSizeKeyTraits : IntegerKeyTraits<int64_t> {
  static int64_t KeyOf(gfx2d::ISize size) {
    return static_cast<int64_t>((uint64_t{static_cast<uint32_t>(size.width)} << 32) |
                                static_cast<uint32_t>(size.height));
  }
  static uint32_t Hash(int64_t key) {
    uint64_t width = static_cast<uint64_t>(key) >> 32;
    uint64_t height = static_cast<uint32_t>(key);
    return IntSizePairHash(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  }
  // The high 32 bits of (w x 0x476ad3e5f09409f7 - h x 0x979dc38a03e94de) modulo 2^64.
  static uint32_t IntSizePairHash(uint32_t width, uint32_t height) {
    uint64_t mixed =
        uint64_t{width} * 0x476ad3e5f09409f7ull - uint64_t{height} * 0x979dc38a03e94deull;
    return static_cast<uint32_t>(mixed >> 32);
  }
};

class GeneratedImageValue : public StyleValue {
 public:
  struct ClientEntry {
    gfx2d::ISize size;
    int32_t count = 0;
  };

  static bool IsGeneratedImageClass(StyleValueClass c);

  // One more use of the value by `client` at `size`. A client registered at another size moves
  // there with all its registrations (as CachedImage moves it).
  void AddClient(GeneratedImageClient* client, gfx2d::ISize size);
  // Drops one registration of `client`, which must be registered (traps otherwise).
  void RemoveClient(GeneratedImageClient* client);
  bool HasClient(const GeneratedImageClient* client) const;
  // Moves a registered client to `size` when it was registered at another size, then answers the
  // image cached for `size` (no reference added; null when none or the size is empty). Not for
  // gradients, which cache shaders (traps).
  gfx2d::Image* CachedImage(GeneratedImageClient* client, gfx2d::ISize size);
  // Caches `image` for a size in use; an image already cached for it stays and `image` is
  // dropped. Sizes that are empty or not in use are not cached. Not for gradients (traps).
  void CacheImage(gfx2d::ISize size, base::RefPtr<gfx2d::Image> image);

  // Whether the value paints opaque pixels for `client` everywhere (by value class).
  bool KnownToBeOpaque(const GeneratedImageClient* client) const;
  // Tells every client that the image changed.
  void NotifyClientsImageChanged() const;
  // Whether any client is about to paint the image.
  bool AnyClientWillRenderImage() const;

  // Inspection (tests and memory dumps).
  uint32_t client_count() const { return clients_.size(); }
  // The number of registrations at `size` (0 when not in use).
  int32_t SizeUseCount(gfx2d::ISize size) const;
  uint32_t cached_image_count() const { return images_.size(); }
  bool IsRooted() const { return keep_alive_.Get() != nullptr; }

  // The computed images made of this value (traced with it).
  ComputedImageCache& computed_images() const { return computed_images_; }

 protected:
  explicit GeneratedImageValue(StyleValueClass c, uint32_t low_bits = 0)
      : StyleValue(c, low_bits) {}
  // Releases the root, the cached images and the tables (the value's finalisation).
  ~GeneratedImageValue() = default;

  // The cache of either kind of image; the derived class knows which kind it put there.
  base::RefCountedObject* CachedEntry(GeneratedImageClient* client, gfx2d::ISize size);
  void CacheEntry(gfx2d::ISize size, base::RefPtr<base::RefCountedObject> image);
  bool IsGradient() const;

 private:
  using SizeCountTable = OpenHashTable<ImageSizeKeyTraits, int32_t>;
  using ClientTable = OpenHashTable<PointerKeyTraits<GeneratedImageClient>, ClientEntry>;
  using ImageTable = OpenHashTable<ImageSizeKeyTraits, base::RefPtr<base::RefCountedObject>>;

  void SetKeepAlive(bool rooted);
  // Moves every registration of the registered `client` to `size`.
  void MoveClient(GeneratedImageClient* client, gfx2d::ISize size);
  void AddSizeUses(gfx2d::ISize size, int32_t uses);
  // Drops uses of a size; a size left without uses loses its cached image.
  void ReleaseSizeUses(gfx2d::ISize size, int32_t uses);

  SizeCountTable sizes_;
  ClientTable clients_;
  ImageTable images_;
  // Roots the value from outside the heap while it has clients.
  GcRootHandle<StyleValue> keep_alive_;
  mutable ComputedImageCache computed_images_;
};

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_GENERATED_IMAGE_VALUE_H_
