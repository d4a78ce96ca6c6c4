/*
 * Tracks which clients use a generated image at which sizes and shares one cached image per size
 * among them. Three tables work together: the client table holds a size and a registration count
 * for each client, the size table sums those counts per size, and the image table holds images
 * only for sizes that have a count. Adding, removing or moving a client therefore has to update
 * the client and size tables together, and a size whose count runs out takes its image with it.
 * The value roots itself from its first client to its last.
 */
#include "engine/css/values/generated_image_value.h"

#include <utility>

#include "base/check/check.h"
#include "engine/css/values/gradient_image.h"
#include "engine/css/values/image_style_values.h"

namespace engine {

// The size-keyed tables reserve the keys of (0, 0) and (-1, -1), so each lookup or insertion by
// size is preceded by this test.
bool IsEmptySize(gfx2d::ISize size) { return size.width <= 0 || size.height <= 0; }

bool GeneratedImageValue::IsGeneratedImageClass(StyleValueClass c) {
  switch (c) {
    case StyleValueClass::kCrossFade:
    case StyleValueClass::kPaintImage:
    case StyleValueClass::kLinearGradient:
    case StyleValueClass::kRadialGradient:
    case StyleValueClass::kConicGradient:
      return true;
    default:
      return false;
  }
}

bool GeneratedImageValue::IsGradient() const {
  StyleValueClass c = value_class();
  return c == StyleValueClass::kLinearGradient || c == StyleValueClass::kRadialGradient ||
         c == StyleValueClass::kConicGradient;
}

void GeneratedImageValue::AddClient(GeneratedImageClient* client, gfx2d::ISize size) {
  KILN_CHECK(client != nullptr, "a generated image client cannot be null");
  // Tested before the insertion below, while an empty table still means that this is the first
  // client.
  if (clients_.size() == 0) SetKeepAlive(true);
  // A client registered at another size moves there first: the client entry keeps one size, so
  // that removing the client releases the size it uses.
  const ClientTable::Bucket* entry = clients_.Find(client);
  // For example, a client registered twice at 100x50 and now added at 200x100 first moves both
  // registrations, then gains one: 200x100 ends with 3 uses and 100x50 loses its image.
  if (entry != nullptr && entry->value.size != size) MoveClient(client, size);
  AddSizeUses(size, 1);
  // A new entry starts at 0 and an existing one is returned as it is, so the increment below
  // serves both cases.
  auto [added, is_new] = clients_.Add(client, ClientEntry{size, 0});
  ++added->value.count;
}

void GeneratedImageValue::RemoveClient(GeneratedImageClient* client) {
  ClientTable::Bucket* entry = clients_.Find(client);
  KILN_CHECK(entry != nullptr, "removing a client that was never added");
  // Copied out because the entry may be removed before the size's use is released.
  gfx2d::ISize size = entry->value.size;
  if (entry->value.count == 1) {
    clients_.Remove(entry);
  } else {
    --entry->value.count;
  }
  ReleaseSizeUses(size, 1);
  // Once unrooted, the value lives on only if something else on the heap refers to it.
  if (clients_.size() == 0) SetKeepAlive(false);
}

bool GeneratedImageValue::HasClient(const GeneratedImageClient* client) const {
  return clients_.Contains(const_cast<GeneratedImageClient*>(client));
}

gfx2d::Image* GeneratedImageValue::CachedImage(GeneratedImageClient* client, gfx2d::ISize size) {
  KILN_CHECK(!IsGradient(), "a gradient caches shaders, not pixels");
  // The cast holds because CacheImage is the way in for these classes and accepts nothing but a
  // gfx2d::Image.
  return static_cast<gfx2d::Image*>(CachedEntry(client, size));
}

void GeneratedImageValue::CacheImage(gfx2d::ISize size, base::RefPtr<gfx2d::Image> image) {
  KILN_CHECK(!IsGradient(), "a gradient caches shaders, not pixels");
  CacheEntry(size, std::move(image));
}

base::RefCountedObject* GeneratedImageValue::CachedEntry(GeneratedImageClient* client,
                                                         gfx2d::ISize size) {
  const ClientTable::Bucket* entry = clients_.Find(client);
  // A client that is not registered stays so, yet still gets the image cached for the size.
  if (entry != nullptr && entry->value.size != size) MoveClient(client, size);
  if (IsEmptySize(size)) return nullptr;
  const ImageTable::Bucket* cached = images_.Find(ImageSizeKeyTraits::KeyOf(size));
  return cached != nullptr ? cached->value.get() : nullptr;
}

// The client must be registered, as the entry is used without a null test; both callers look it up
// first.
void GeneratedImageValue::MoveClient(GeneratedImageClient* client, gfx2d::ISize size) {
  ClientTable::Bucket* entry = clients_.Find(client);
  gfx2d::ISize old_size = entry->value.size;
  int32_t count = entry->value.count;
  entry->value.size = size;
  // Every registration of the client moves; the old size's image goes once nothing uses it.
  AddSizeUses(size, count);
  ReleaseSizeUses(old_size, count);
}

void GeneratedImageValue::AddSizeUses(gfx2d::ISize size, int32_t uses) {
  if (IsEmptySize(size)) return;
  auto [bucket, is_new] = sizes_.Add(ImageSizeKeyTraits::KeyOf(size), 0);
  bucket->value += uses;
}

void GeneratedImageValue::ReleaseSizeUses(gfx2d::ISize size, int32_t uses) {
  if (IsEmptySize(size)) return;
  int64_t key = ImageSizeKeyTraits::KeyOf(size);
  if (SizeCountTable::Bucket* use = sizes_.Find(key)) {
    // Strictly greater, so releasing the last uses falls through to the removal: 3 uses less 1
    // leaves 2, while 2 less 2 drops the size and its image.
    if (use->value > uses) {
      use->value -= uses;
      return;
    }
    sizes_.Remove(use);
  }
  images_.RemoveKey(key);
}

void GeneratedImageValue::CacheEntry(gfx2d::ISize size,
                                     base::RefPtr<base::RefCountedObject> image) {
  if (IsEmptySize(size) || image == nullptr) return;
  int64_t key = ImageSizeKeyTraits::KeyOf(size);
  // An image for a size without uses would have no later release to drop it, and would stay until
  // the value is freed.
  if (!sizes_.Contains(key)) return;
  images_.Add(key, std::move(image));
}

int32_t GeneratedImageValue::SizeUseCount(gfx2d::ISize size) const {
  if (IsEmptySize(size)) return 0;
  const SizeCountTable::Bucket* use = sizes_.Find(ImageSizeKeyTraits::KeyOf(size));
  return use != nullptr ? use->value : 0;
}

// Dispatches on the class tag, so the tag must match the derived type for the casts to hold. False
// is the cautious answer whenever opacity cannot be shown.
bool GeneratedImageValue::KnownToBeOpaque(const GeneratedImageClient* client) const {
  switch (value_class()) {
    case StyleValueClass::kCrossFade:
      return static_cast<const CrossFadeImageValue*>(this)->KnownToBeOpaque(client);
    case StyleValueClass::kPaintImage: {
      // Only a painter already made can say; none is made for the question.
      const StylePainter* painter = static_cast<const PaintImageValue*>(this)->painter();
      return painter != nullptr && painter->KnownToBeOpaque();
    }
    case StyleValueClass::kLinearGradient:
    case StyleValueClass::kRadialGradient:
    case StyleValueClass::kConicGradient:
      // Stop colours may depend on the client's style; without a client none is known.
      return client != nullptr &&
             GradientKnownToBeOpaque(static_cast<const GradientStyleValue&>(*this), *client);
    default:
      return false;
  }
}

void GeneratedImageValue::NotifyClientsImageChanged() const {
  // The table is keyed by client, so a client with several registrations is told once.
  const_cast<ClientTable&>(clients_).ForEach(
      [this](ClientTable::Bucket& entry) { entry.key->GeneratedImageChanged(*this); });
}

bool GeneratedImageValue::AnyClientWillRenderImage() const {
  bool any = false;
  const_cast<ClientTable&>(clients_).ForEach([&any](ClientTable::Bucket& entry) {
    // The walk cannot stop early, so the test of `any` keeps further clients from being asked
    // after the first yes.
    if (!any && entry.key->WillRenderGeneratedImage()) any = true;
  });
  return any;
}

// The handle is a member of the value it roots, so without the reset when the last client leaves,
// the value would keep itself alive for good.
void GeneratedImageValue::SetKeepAlive(bool rooted) {
  keep_alive_ = rooted ? static_cast<StyleValue*>(this) : nullptr;
}

}  // namespace engine
