/*
 * Turns font queries into shared typefaces through two process-wide maps under one lock, one keyed
 * by requested family and style, the other by path and index. The lock is held across the font
 * lookup and opening, so threads racing on one query get one object. The maps are independent: a
 * font file reached by name and by path yields two typefaces with different ids.
 */
#include "gfx2d/typeface.h"

#include <atomic>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

#include "gfx2d/host_hooks.h"
#include "gfx2d/internal/text_shaper.h"
#include "win/desktop/font_service.h"

namespace gfx2d {
namespace {

uint32_t NextTypefaceId() {
  // Relaxed order is enough because only the uniqueness of the number matters; no other data is
  // published through it. Counting starts at 1, so 0 appears only if the 32 bits wrap.
  static std::atomic<uint32_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Typefaces by the query that made them. Entries live for the process: faces are few.
struct TypefaceCache {
  std::mutex lock;
  std::map<std::tuple<std::string, int32_t, bool>, base::RefPtr<Typeface>> faces;
  std::map<std::pair<std::string, int>, base::RefPtr<Typeface>> files;
};

TypefaceCache& Cache() {
  // The font engine allocates through the host hooks, routed here before its first use.
  static TypefaceCache* cache = [] {
    // The static initializer runs this once, even when threads race. MakeFromName and MakeFromFile
    // both call Cache() before they touch the font service, and that order must stay. The cache is
    // never deleted, so no typeface in it is destroyed at exit.
    win::SetFontMemoryFunctions(&HostAllocateOrDie, &HostFree);
    return new TypefaceCache;
  }();
  return *cache;
}

}  // namespace

Typeface::Typeface(std::shared_ptr<win::FontFace> face, std::string family, FontStyle style)
    : unique_id_(NextTypefaceId()),
      face_(std::move(face)),
      family_(std::move(family)),
      style_(style) {}

// The id is the key under which shaping data is dropped. Cached typefaces keep a reference in
// their map, so in practice this runs for the pathless ones from MakeFromFace.
Typeface::~Typeface() { ForgetShapingData(unique_id_); }

base::RefPtr<Typeface> Typeface::MakeFromName(const std::string& family, FontStyle style) {
  TypefaceCache& cache = Cache();
  // The key is the request, not the face found: weights 600 and 700 may match the same file and
  // still get separate entries, each reporting the face's own weight.
  auto key = std::make_tuple(family, style.weight, style.italic);
  std::lock_guard<std::mutex> hold(cache.lock);
  auto it = cache.faces.find(key);
  if (it != cache.faces.end()) return it->second;
  win::FontMatch match;
  base::RefPtr<Typeface> made;
  if (win::MatchFont({family, style.weight, style.italic}, &match)) {
    if (std::shared_ptr<win::FontFace> face = win::FontFace::Open(match.path, match.index)) {
      made = base::RefPtr<Typeface>(
          new Typeface(face, face->family(), FontStyle{face->weight(), face->italic()}));
    }
  }
  // A miss is cached too, so that asking for a missing family stays cheap.
  cache.faces[key] = made;
  return made;
}

base::RefPtr<Typeface> Typeface::MakeDefault() { return MakeFromName("", FontStyle{}); }

base::RefPtr<Typeface> Typeface::MakeFromFile(const std::string& path, int index) {
  TypefaceCache& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.lock);
  auto it = cache.files.find({path, index});
  // The stored pointer may be null: a file that failed to open once is not tried again in this
  // process.
  if (it != cache.files.end()) return it->second;
  base::RefPtr<Typeface> made;
  if (std::shared_ptr<win::FontFace> face = win::FontFace::Open(path, index)) {
    made = base::RefPtr<Typeface>(
        new Typeface(face, face->family(), FontStyle{face->weight(), face->italic()}));
  }
  cache.files[{path, index}] = made;
  return made;
}

base::RefPtr<Typeface> Typeface::MakeFromFace(std::shared_ptr<win::FontFace> face) {
  if (face == nullptr) return nullptr;
  // A face with a path is exchanged for the cached typeface, which may hold a different FontFace
  // object. A pathless face has no key, so each call makes a new typeface with its own id.
  if (!face->path().empty()) return MakeFromFile(face->path(), face->index());
  // Family and style are copied out first because `face` is moved from in the constructor call.
  std::string family = face->family();
  const FontStyle style{face->weight(), face->italic()};
  return base::RefPtr<Typeface>(new Typeface(std::move(face), std::move(family), style));
}

size_t Typeface::GetTableData(uint32_t tag, size_t offset, size_t length, void* data) const {
  return face_->ReadTable(tag, offset, length, data);
}

}  // namespace gfx2d
