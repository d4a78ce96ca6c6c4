#include "runtime_base/fonts/font.h"

#include <hb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "base/sync/held_lock.h"
#include "base/sync/lock_word.h"
#include "runtime_base/fonts/font_cache_purge.h"
#include "runtime_base/fonts/internal/harfbuzz_library.h"

namespace runtime_base {
namespace {

constexpr int32_t kUnitsPerPixel = 64;

int32_t ToUnits(float pixels) { return static_cast<int32_t>(std::lround(pixels * kUnitsPerPixel)); }

bool IsLeadSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsTrailSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point at `index`, with the number of units it takes; a lone surrogate reads as
// U+FFFD.
uint32_t CodePointAt(std::u16string_view text, size_t index, size_t* units) {
  const char16_t unit = text[index];
  *units = 1;
  if (IsLeadSurrogate(unit) && index + 1 < text.size() && IsTrailSurrogate(text[index + 1])) {
    *units = 2;
    return 0x10000 + ((uint32_t{unit} - 0xD800) << 10) + (text[index + 1] - 0xDC00);
  }
  if (IsLeadSurrogate(unit) || IsTrailSurrogate(unit)) return 0xFFFD;
  return unit;
}

int ReadInt16(const win::FontFace& face, uint32_t tag, size_t offset, int fallback) {
  uint8_t bytes[2];
  if (face.ReadTable(tag, offset, 2, bytes) != 2) return fallback;
  return static_cast<int16_t>((bytes[0] << 8) | bytes[1]);
}

constexpr uint32_t Tag(char a, char b, char c, char d) {
  return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
         uint32_t(uint8_t(d));
}

FontMetrics ComputeMetrics(const win::FontFace& face, float size) {
  FontMetrics m;
  float ascent = 0, descent = 0;
  face.VerticalMetrics(&ascent, &descent);
  m.float_ascent = ascent * size;
  m.float_descent = descent * size;
  m.ascent = static_cast<int32_t>(std::lround(m.float_ascent));
  m.descent = static_cast<int32_t>(std::lround(m.float_descent));
  // The line gap and x-height in font units, from the horizontal header and the OS/2 table.
  const int units_per_em = ReadInt16(face, Tag('h', 'e', 'a', 'd'), 18, 0);
  if (units_per_em > 0) {
    const float scale = size / static_cast<float>(units_per_em);
    const int line_gap = ReadInt16(face, Tag('h', 'h', 'e', 'a'), 8, 0);
    m.line_gap = static_cast<int32_t>(std::lround(std::max(line_gap, 0) * scale));
    // sxHeight exists from OS/2 version 2 on.
    if (ReadInt16(face, Tag('O', 'S', '/', '2'), 0, 0) >= 2) {
      m.x_height = std::max(ReadInt16(face, Tag('O', 'S', '/', '2'), 86, 0), 0) * scale;
    }
  }
  // Older faces do not record the x-height: the top of the 'x' outline gives it.
  win::GlyphOutline outline;
  if (const uint16_t x = face.GlyphForCodePoint('x');
      m.x_height == 0 && x != 0 && face.LoadGlyphOutline(x, false, &outline)) {
    float top = 0;
    for (size_t i = 1; i < outline.points.size(); i += 2) top = std::min(top, outline.points[i]);
    m.x_height = -top * size;
  }
  if (const uint16_t zero = face.GlyphForCodePoint('0'); zero != 0) {
    m.zero_advance = face.GlyphAdvance(zero) * size;
  }
  return m;
}

// Splits each cluster's advance between the characters (code points) of its cluster, the
// remainder to the first, so that ranges of characters measure what their glyphs advance.
void SplitClusterAdvances(std::u16string_view text, ShapedRun* run) {
  // Each cluster's advance is summed at its first index of the result, which then holds the
  // shares; the indices that start a cluster are marked in a buffer kept per thread, so a run
  // costs no allocation beyond its result.
  std::vector<int32_t>& advances = run->character_advances;
  advances.assign(text.size(), 0);
  thread_local std::vector<bool> starts;
  starts.assign(text.size(), false);
  for (const ShapedGlyph& g : run->glyphs) {
    if (g.cluster >= text.size()) continue;
    advances[g.cluster] += g.x_advance;
    starts[g.cluster] = true;
  }
  size_t i = 0;
  while (i < text.size()) {
    // A cluster runs from a glyph's cluster index to the next index that starts a cluster.
    size_t end = i + 1;
    while (end < text.size() && !starts[end]) ++end;
    int32_t characters = 0;
    for (size_t k = i; k < end; ++k) characters += IsTrailSurrogate(text[k]) && k > i ? 0 : 1;
    // The indices after the first hold nothing yet: only a cluster's start was summed into.
    const int32_t cluster_advance = advances[i];
    const int32_t share = cluster_advance / characters;
    int32_t remainder = cluster_advance - share * characters;
    for (size_t k = i; k < end; ++k) {
      if (IsTrailSurrogate(text[k]) && k > i) continue;
      advances[k] = share + remainder;
      remainder = 0;
    }
    i = end;
  }
  // A long run's marks are not kept.
  if (starts.capacity() > 4096) std::vector<bool>().swap(starts);
}

// The shaper's table reader for a face without a file: each table copied out of the face.
hb_blob_t* ReferenceFaceTable(hb_face_t*, hb_tag_t tag, void* user_data) {
  const auto* face = static_cast<const win::FontFace*>(user_data);
  const internal::HarfBuzzLibrary* hb = internal::LoadHarfBuzzLibrary();
  // Tag 0 asks for the whole font, which a face over tables does not have.
  if (tag == 0) return nullptr;
  const size_t length = face->ReadTable(tag, 0, std::numeric_limits<uint32_t>::max(), nullptr);
  if (length == 0 || length > std::numeric_limits<uint32_t>::max()) return nullptr;
  char* bytes = static_cast<char*>(std::malloc(length));
  if (bytes == nullptr) return nullptr;
  if (face->ReadTable(tag, 0, length, bytes) != length) {
    std::free(bytes);
    return nullptr;
  }
  return hb->blob_create(bytes, static_cast<unsigned>(length), HB_MEMORY_MODE_WRITABLE, bytes,
                         &std::free);
}

struct FontCache {
  base::LockWord lock;
  std::map<std::pair<std::string, std::pair<int, bool>>, std::vector<std::weak_ptr<const Font>>>
      fonts;
};

FontCache& Cache() {
  static FontCache* cache = new FontCache;
  return *cache;
}

}  // namespace

// Optimization: a run's glyphs depend on the font, the text and the direction alone (no
// features are asked for, and the script and language are guessed from the text and the
// process), so a short text shaped again (the same words on many lines, the same text laid out
// once more) takes the run shaped before. A text is kept the second time it is shaped (a table
// of the hashes of texts shaped lately tells), so that texts met once (a long page of
// different texts) cost no more than a look at that table. The runs sit in an open-addressed
// table of hashes and entries, each entry one block holding its text, glyphs and advances, so
// that a lookup touches few cache lines; when the table holds its most, it starts again empty.
struct Font::RecentRuns {
  // Longer texts are shaped each time: they rarely come again and would hold much memory.
  static constexpr size_t kLongestText = kLongestRecentText;
  static constexpr size_t kMostRuns = 2048;
  // Slots grow from the first size to the last, doubling; at most half of them hold a run, so
  // a probe always meets an empty slot.
  static constexpr size_t kFirstSlots = 64;
  static constexpr size_t kMostSlots = 2 * kMostRuns;
  static_assert((kMostSlots & (kMostSlots - 1)) == 0 && kMostSlots % kFirstSlots == 0);
  // The hashes of texts shaped lately, in sets of four slots: a text's hash goes into the first
  // slot of its set, moving the three before it along and dropping the oldest. A set of one slot
  // would make two texts that share it drop each other each time, so that neither is ever kept
  // however often both come (about a fifth of a thousand texts would).
  static constexpr size_t kSeenSlots = 4096;
  static constexpr size_t kSeenWays = 4;
  static_assert((kSeenSlots & (kSeenSlots - 1)) == 0 && kSeenSlots % kSeenWays == 0);

  // An entry's block: this header, then its glyphs, then one advance per unit of text, then
  // the text.
  struct Entry {
    uint64_t hash;
    uint32_t length;
    uint32_t glyph_count;
    int32_t width;
    uint32_t right_to_left;

    const ShapedGlyph* glyphs() const { return reinterpret_cast<const ShapedGlyph*>(this + 1); }
    const int32_t* advances() const {
      return reinterpret_cast<const int32_t*>(glyphs() + glyph_count);
    }
    const char16_t* text() const { return reinterpret_cast<const char16_t*>(advances() + length); }

    static Entry* Make(uint64_t hash, std::u16string_view text, bool right_to_left,
                       const ShapedRun& run) {
      const size_t bytes = sizeof(Entry) + run.glyphs.size() * sizeof(ShapedGlyph) +
                           text.size() * (sizeof(int32_t) + sizeof(char16_t));
      auto* entry = static_cast<Entry*>(::operator new(bytes));
      entry->hash = hash;
      entry->length = static_cast<uint32_t>(text.size());
      entry->glyph_count = static_cast<uint32_t>(run.glyphs.size());
      entry->width = run.width;
      entry->right_to_left = right_to_left ? 1 : 0;
      std::copy(run.glyphs.begin(), run.glyphs.end(), const_cast<ShapedGlyph*>(entry->glyphs()));
      std::copy(run.character_advances.begin(), run.character_advances.end(),
                const_cast<int32_t*>(entry->advances()));
      std::copy(text.begin(), text.end(), const_cast<char16_t*>(entry->text()));
      return entry;
    }
    bool Holds(uint64_t other_hash, std::u16string_view other_text, bool other_rtl) const {
      return hash == other_hash && (right_to_left != 0) == other_rtl &&
             std::u16string_view(text(), length) == other_text;
    }
  };
  static_assert(sizeof(Entry) % alignof(ShapedGlyph) == 0 && alignof(ShapedGlyph) >= 4);

  struct Slot {
    uint64_t hash = 0;
    Entry* entry = nullptr;  // owned; null for an empty slot
  };

  ~RecentRuns() { Clear(); }

  static uint64_t HashOf(std::u16string_view text, bool right_to_left) {
    const uint64_t hash = std::hash<std::u16string_view>{}(text);
    return right_to_left ? hash ^ 0x9e3779b97f4a7c15u : hash;
  }

  // Copies the run kept for `text` in its direction into `run`; false when none is kept.
  bool Find(std::u16string_view text, bool right_to_left, ShapedRun* run) {
    const uint64_t hash = HashOf(text, right_to_left);
    base::HeldLock held(&lock);
    if (slots.empty()) return false;
    const size_t mask = slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots[i];
      if (slot.entry == nullptr) return false;
      if (slot.hash != hash || !slot.entry->Holds(hash, text, right_to_left)) continue;
      const Entry& entry = *slot.entry;
      run->glyphs.assign(entry.glyphs(), entry.glyphs() + entry.glyph_count);
      run->character_advances.assign(entry.advances(), entry.advances() + entry.length);
      run->width = entry.width;
      return true;
    }
  }

  // Tells that `run` was shaped for `text` in its direction: kept when the text was shaped
  // lately before (and is not kept already), else only noted.
  void Add(std::u16string_view text, bool right_to_left, const ShapedRun& run) {
    const uint64_t hash = HashOf(text, right_to_left);
    base::HeldLock held(&lock);
    if (seen.empty()) seen.assign(kSeenSlots, 0);
    uint64_t* set = &seen[hash & (kSeenSlots - kSeenWays)];
    if (std::find(set, set + kSeenWays, hash) == set + kSeenWays) {
      std::copy_backward(set, set + kSeenWays - 1, set + kSeenWays);
      set[0] = hash;
      return;
    }
    if (count >= kMostRuns) Clear();
    if (2 * (count + 1) > slots.size()) Grow();
    const size_t mask = slots.size() - 1;
    size_t i = hash & mask;
    for (; slots[i].entry != nullptr; i = (i + 1) & mask) {
      if (slots[i].hash == hash && slots[i].entry->Holds(hash, text, right_to_left)) return;
    }
    slots[i] = {hash, Entry::Make(hash, text, right_to_left, run)};
    ++count;
  }

  // Requires the lock.
  void Grow() {
    std::vector<Slot> old = std::move(slots);
    slots.assign(old.empty() ? kFirstSlots : 2 * old.size(), Slot());
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : old) {
      if (slot.entry == nullptr) continue;
      size_t i = slot.hash & mask;
      while (slots[i].entry != nullptr) i = (i + 1) & mask;
      slots[i] = slot;
    }
  }

  // Requires the lock (or the last owner).
  void Clear() {
    for (Slot& slot : slots) {
      ::operator delete(slot.entry);
      slot = Slot();
    }
    count = 0;
  }

  base::LockWord lock;
  std::vector<Slot> slots;  // empty, or a power of two no larger than kMostSlots
  size_t count = 0;
  std::vector<uint64_t> seen;  // empty, or kSeenSlots hashes
};

std::shared_ptr<const Font> Font::ForDescription(const FontDescription& description) {
  // Families in order; the first one the configuration matches gives the face.
  std::vector<std::string> families = description.families;
  if (families.empty()) families.push_back(std::string());
  win::FontMatch match;
  bool found = false;
  for (const std::string& family : families) {
    if (win::MatchFont({family, description.weight, description.italic}, &match)) {
      found = true;
      break;
    }
  }
  if (!found) return nullptr;
  return ForMatch(description, match);
}

std::shared_ptr<const Font> Font::FallbackFor(const FontDescription& description,
                                              uint32_t code_point) {
  const std::string family =
      description.families.empty() ? std::string() : description.families.front();
  win::FontMatch match;
  if (!win::MatchFallbackFont({family, description.weight, description.italic}, code_point,
                              &match)) {
    return nullptr;
  }
  FontDescription fallback = description;
  fallback.families = {match.family};
  return ForMatch(fallback, match);
}

bool Font::HasGlyphBeyondAscii(uint32_t code_point) const {
  return face_->GlyphForCodePoint(code_point) != 0;
}

std::shared_ptr<const Font> Font::ForMatch(const FontDescription& description,
                                           const win::FontMatch& match) {
  FontCache& cache = Cache();
  base::HeldLock held(&cache.lock);
  auto& entries = cache.fonts[{match.path + '\n' + std::to_string(match.index),
                               {description.weight, description.italic}}];
  for (auto it = entries.begin(); it != entries.end();) {
    std::shared_ptr<const Font> font = it->lock();
    if (!font) {
      it = entries.erase(it);
      continue;
    }
    if (font->description() == description) return font;
    ++it;
  }
  std::shared_ptr<win::FontFace> face = win::FontFace::Open(match.path, match.index);
  if (!face) return nullptr;
  std::shared_ptr<const Font> font(new Font(description, std::move(face)));
  entries.push_back(font);
  return font;
}

// --- Purging ---

namespace {
std::atomic<int32_t> g_purge_prevention_count{0};
}  // namespace

FontCachePurgePreventer::FontCachePurgePreventer() {
  g_purge_prevention_count.fetch_add(1, std::memory_order_relaxed);
}

FontCachePurgePreventer::~FontCachePurgePreventer() {
  if (g_purge_prevention_count.fetch_sub(1, std::memory_order_acq_rel) == 1) PurgeFontCache();
}

int32_t FontCachePurgePreventionCount() {
  return g_purge_prevention_count.load(std::memory_order_acquire);
}

bool PurgeFontCache(size_t* purged) {
  if (FontCachePurgePreventionCount() > 0) return false;
  FontCache& cache = Cache();
  base::HeldLock held(&cache.lock);
  size_t dropped = 0;
  for (auto it = cache.fonts.begin(); it != cache.fonts.end();) {
    std::vector<std::weak_ptr<const Font>>& entries = it->second;
    const size_t before = entries.size();
    std::erase_if(entries, [](const std::weak_ptr<const Font>& font) { return font.expired(); });
    dropped += before - entries.size();
    it = entries.empty() ? cache.fonts.erase(it) : std::next(it);
  }
  if (purged != nullptr) *purged = dropped;
  return true;
}

std::shared_ptr<const Font> Font::ForFace(const FontDescription& description,
                                          std::shared_ptr<win::FontFace> face) {
  if (!face) return nullptr;
  return std::shared_ptr<const Font>(new Font(description, std::move(face)));
}

std::shared_ptr<const Font> Font::ForLoadingFallback(const Font& fallback,
                                                     std::shared_ptr<const FontDrawingGate> gate) {
  auto* font = new Font(fallback.description_, fallback.face_);
  font->gate_ = std::move(gate);
  return std::shared_ptr<const Font>(font);
}

Font::Font(const FontDescription& description, std::shared_ptr<win::FontFace> face)
    : description_(description),
      face_(std::move(face)),
      recent_runs_(std::make_unique<RecentRuns>()) {
  metrics_ = ComputeMetrics(*face_, description_.size);
  for (uint32_t c = 0; c < 128; ++c) {
    if (face_->GlyphForCodePoint(c) != 0) ascii_glyphs_[c >> 6] |= uint64_t{1} << (c & 63);
  }
  const internal::HarfBuzzLibrary* hb = internal::LoadHarfBuzzLibrary();
  if (hb == nullptr) return;
  hb_face_t* shaping_face = nullptr;
  if (face_->path().empty()) {
    // Font data held in memory: the shaper reads its tables through the face (which the font
    // keeps alive as long as the shaping font).
    shaping_face = hb->face_create_for_tables(&ReferenceFaceTable, face_.get(), nullptr);
  } else {
    hb_blob_t* blob = hb->blob_create_from_file_or_fail(face_->path().c_str());
    if (blob == nullptr) return;
    shaping_face = hb->face_create(blob, static_cast<unsigned>(face_->index()));
    hb->blob_destroy(blob);
  }
  if (hb->face_get_glyph_count(shaping_face) == 0) {
    hb->face_destroy(shaping_face);
    return;
  }
  shaping_font_ = hb->font_create(shaping_face);
  hb->face_destroy(shaping_face);
  // 64 units per pixel: positions come out in 1/64 px.
  const int scale = ToUnits(description_.size);
  hb->font_set_scale(shaping_font_, scale, scale);
  hb->font_make_immutable(shaping_font_);
}

Font::~Font() {
  if (shaping_font_ != nullptr) internal::LoadHarfBuzzLibrary()->font_destroy(shaping_font_);
}

ShapedRun Font::Shape(std::u16string_view text, bool right_to_left) const {
  ShapedRun run;
  Shape(text, right_to_left, &run);
  return run;
}

void Font::Shape(std::u16string_view text, bool right_to_left, ShapedRun* run) const {
  if (text.empty() || text.size() > RecentRuns::kLongestText) {
    *run = ShapeWithoutRecentRuns(text, right_to_left);
    return;
  }
  if (recent_runs_->Find(text, right_to_left, run)) return;
  ShapeInto(text, right_to_left, run);
  recent_runs_->Add(text, right_to_left, *run);
}

ShapedRun Font::ShapeWithoutRecentRuns(std::u16string_view text, bool right_to_left) const {
  ShapedRun run;
  ShapeInto(text, right_to_left, &run);
  return run;
}

void Font::ShapeInto(std::u16string_view text, bool right_to_left, ShapedRun* out) const {
  if (text.empty()) {
    *out = ShapedRun();
    return;
  }
  if (shaping_font_ == nullptr || text.size() > static_cast<size_t>(INT32_MAX)) {
    *out = ShapeByAdvances(text);
    return;
  }
  const internal::HarfBuzzLibrary* hb = internal::LoadHarfBuzzLibrary();
  // One buffer per thread, reset for each run (as if newly made) so that shaping many short runs
  // does not make and free a buffer for each; shaping calls nothing that shapes again. A long run
  // gets a buffer of its own, so the kept one never holds a long run's memory.
  struct ThreadBuffer {
    const internal::HarfBuzzLibrary* hb;
    hb_buffer_t* buffer;
    ~ThreadBuffer() { hb->buffer_destroy(buffer); }
  };
  constexpr size_t kLongRun = 4096;
  thread_local const ThreadBuffer thread_buffer{hb, hb->buffer_create()};
  const bool own_buffer = text.size() > kLongRun;
  hb_buffer_t* buffer = own_buffer ? hb->buffer_create() : thread_buffer.buffer;
  hb->buffer_reset(buffer);
  // Clusters are UTF-16 indices of the text.
  hb->buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()),
                       static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  hb->buffer_set_direction(buffer, right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb->buffer_guess_segment_properties(buffer);
  hb->shape(shaping_font_, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb->buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* position = hb->buffer_get_glyph_positions(buffer, &count);
  ShapedRun& run = *out;
  run.glyphs.clear();
  run.glyphs.reserve(count);
  // The width saturates: a run of very many or very wide glyphs stays at the largest width.
  int64_t width = 0;
  for (unsigned i = 0; i < count; ++i) {
    const uint16_t glyph =
        info[i].codepoint > 0xffff ? 0 : static_cast<uint16_t>(info[i].codepoint);
    // The shaper's y runs up; ours runs down.
    run.glyphs.push_back({glyph, info[i].cluster, position[i].x_advance, position[i].x_offset,
                          -position[i].y_offset});
    width += position[i].x_advance;
  }
  run.width = static_cast<int32_t>(std::clamp<int64_t>(width, std::numeric_limits<int32_t>::min(),
                                                       std::numeric_limits<int32_t>::max()));
  if (own_buffer) hb->buffer_destroy(buffer);
  SplitClusterAdvances(text, &run);
}

ShapedRun Font::ShapeByAdvances(std::u16string_view text) const {
  ShapedRun run;
  for (size_t i = 0; i < text.size();) {
    size_t units = 1;
    const uint16_t glyph = face_->GlyphForCodePoint(CodePointAt(text, i, &units));
    const int32_t advance = ToUnits(face_->GlyphAdvance(glyph) * description_.size);
    run.glyphs.push_back({glyph, static_cast<uint32_t>(i), advance, 0, 0});
    run.width += advance;
    i += units;
  }
  SplitClusterAdvances(text, &run);
  return run;
}

}  // namespace runtime_base
