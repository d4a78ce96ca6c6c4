#include "gfx2d/internal/glyph_cache.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace gfx2d {
namespace {

struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    uint32_t words[4];
    std::memcpy(&words[0], &k.xx, 4);
    std::memcpy(&words[1], &k.xy, 4);
    std::memcpy(&words[2], &k.yx, 4);
    std::memcpy(&words[3], &k.yy, 4);
    size_t h = (static_cast<size_t>(k.typeface_id) << 20) ^ (static_cast<size_t>(k.glyph) << 3) ^
               k.phase ^ (k.embolden ? 4 : 0);
    for (uint32_t w : words) h = h * 1000003u ^ w;
    return h;
  }
};

// Past this many bytes of masks the table starts over (glyph use is bursty: a page's text).
constexpr size_t kMaxCacheBytes = 8 << 20;

struct Cache {
  std::mutex lock;
  std::unordered_map<GlyphKey, std::shared_ptr<const win::GlyphMask>, GlyphKeyHash> masks;
  size_t bytes = 0;
};

Cache& TheCache() {
  static Cache* cache = new Cache;
  return *cache;
}

}  // namespace

void SnapGlyphX(float x, int32_t* pixel, uint8_t* phase) {
  static_assert(kGlyphSubpixelPhases == 4, "the phase is the low two bits of the quarters");
  const double position = static_cast<double>(x) * kGlyphSubpixelPhases + 0.5;
  // Optimization: every position a glyph can be drawn at is far inside a 64-bit integer, whose
  // truncation, one less below a fraction under zero, is the floor, and whose floor division by
  // the four phases is a shift (the phase its low bits), with no call out for the floors.
  if (std::fabs(position) < 0x1p52) {
    int64_t quarters = static_cast<int64_t>(position);
    if (static_cast<double>(quarters) > position) --quarters;
    *pixel = static_cast<int32_t>(quarters >> 2);
    *phase = static_cast<uint8_t>(quarters & (kGlyphSubpixelPhases - 1));
    return;
  }
  double quarters = std::floor(position);
  double whole = std::floor(quarters / kGlyphSubpixelPhases);
  *pixel = static_cast<int32_t>(whole);
  *phase = static_cast<uint8_t>(quarters - whole * kGlyphSubpixelPhases);
}

std::shared_ptr<const win::GlyphMask> FindOrRenderGlyph(const Typeface& typeface,
                                                        const GlyphKey& key) {
  Cache& cache = TheCache();
  {
    std::lock_guard<std::mutex> hold(cache.lock);
    auto it = cache.masks.find(key);
    if (it != cache.masks.end()) return it->second;
  }
  auto mask = std::make_shared<win::GlyphMask>();
  win::GlyphTransform transform{
      key.xx,      key.xy, key.yx, key.yy, static_cast<float>(key.phase) / kGlyphSubpixelPhases,
      key.embolden};
  if (!typeface.face().RenderGlyph(key.glyph, transform, mask.get())) return nullptr;
  std::lock_guard<std::mutex> hold(cache.lock);
  if (cache.bytes + mask->pixels.size() > kMaxCacheBytes) {
    cache.masks.clear();
    cache.bytes = 0;
  }
  auto [it, added] = cache.masks.emplace(key, std::move(mask));
  if (added) cache.bytes += it->second->pixels.size();
  return it->second;
}

void FindOrRenderGlyphs(const Typeface& typeface, const GlyphKey* keys, size_t count,
                        std::shared_ptr<const win::GlyphMask>* masks) {
  Cache& cache = TheCache();
  bool missed = false;
  {
    std::lock_guard<std::mutex> hold(cache.lock);
    for (size_t i = 0; i < count; ++i) {
      auto it = cache.masks.find(keys[i]);
      if (it != cache.masks.end()) {
        masks[i] = it->second;
      } else {
        masks[i] = nullptr;
        missed = true;
      }
    }
  }
  if (!missed) return;
  for (size_t i = 0; i < count; ++i) {
    if (masks[i] == nullptr) masks[i] = FindOrRenderGlyph(typeface, keys[i]);
  }
}

size_t GlyphCacheCount() {
  std::lock_guard<std::mutex> hold(TheCache().lock);
  return TheCache().masks.size();
}

size_t GlyphCacheBytes() {
  std::lock_guard<std::mutex> hold(TheCache().lock);
  return TheCache().bytes;
}

}  // namespace gfx2d
