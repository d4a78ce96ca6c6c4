#include "runtime_base/layout/text_style.h"

#include <string.h>

#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "win/desktop/font_service.h"

namespace runtime_base {
namespace {

constexpr uint32_t kGenericFamilyCount = 7;

thread_local DocumentFontSource* g_document_font_source = nullptr;

// Bumped whenever a generic family's setting changes.
uint64_t g_family_generation = 0;

// Hashes mixed into one, in order.
size_t MixHash(size_t seed, size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

size_t HashFloat(float value) {
  // Sizes are never -0 here (see below), so equal values have equal bits.
  uint32_t bits = 0;
  static_assert(sizeof(bits) == sizeof(value));
  memcpy(&bits, &value, sizeof(bits));
  return std::hash<uint32_t>()(bits);
}

// A font description as a cache key: its families, size, weight and style.
struct DescriptionKey {
  std::vector<std::string> families;
  float size = 0;
  int weight = 0;
  bool italic = false;
  uint8_t orientation = 0;

  explicit DescriptionKey(const FontDescription& description)
      : families(description.families),
        size(description.size),
        weight(description.weight),
        italic(description.italic),
        orientation(description.orientation) {}
  bool operator==(const DescriptionKey&) const = default;
  size_t Hash() const {
    size_t hash = MixHash(HashFloat(size),
                          static_cast<size_t>(weight) * 8 + orientation * 2 + (italic ? 1 : 0));
    for (const std::string& family : families) {
      hash = MixHash(hash, std::hash<std::string_view>()(family));
    }
    return hash;
  }
};

// A fallback font's key: the description, the primary face it stands in for and the character.
struct FallbackKey {
  DescriptionKey description;
  std::string face_path;
  int32_t face_index = 0;
  uint32_t code_point = 0;

  bool operator==(const FallbackKey&) const = default;
  size_t Hash() const {
    size_t hash = MixHash(description.Hash(), std::hash<std::string_view>()(face_path));
    return MixHash(MixHash(hash, static_cast<size_t>(face_index)), code_point);
  }
};

template <typename Key>
struct HashOf {
  size_t operator()(const Key& key) const { return key.Hash(); }
};

// What a style's description is made from: its family list as written, its size and the bits
// that give the generic family, the weight, the style and the orientation. Equal inputs make
// equal descriptions, so the font can be found without making the description (and its list of
// family names) first.
// Stored keys own their names; lookups probe with the style's own list.
constexpr uint32_t kDescriptionBits = (7u << 18) | (0xfu << 10) | (3u << 4) | 3u;

float DescriptionSize(const FontSelectionSpec& spec) {
  return spec.computed_size > 0 ? spec.computed_size : 0;
}

struct StyleFontKey {
  std::vector<std::string> families;
  float size = 0;
  uint32_t bits = 0;
};

struct StyleFontProbe {
  const FontFamilyList* families = nullptr;
  float size = 0;
  uint32_t bits = 0;
};

// Calls `visit` with each name of `list` in order, as FontFamilyList::Names lists them, until it
// returns false; returns whether every call returned true.
template <typename Visit>
bool ForEachFamily(const FontFamilyList& list, Visit visit) {
  if (list.family().empty() && list.next() == nullptr) return true;
  if (!visit(list.family())) return false;
  for (const FontFamilyLink* link = list.next(); link != nullptr; link = link->list.next()) {
    if (!visit(link->list.family())) return false;
  }
  return true;
}

size_t HashStyleFont(float size, uint32_t bits) {
  return MixHash(HashFloat(size), std::hash<uint32_t>()(bits));
}

struct StyleFontHash {
  using is_transparent = void;
  size_t operator()(const StyleFontKey& key) const {
    size_t hash = HashStyleFont(key.size, key.bits);
    for (const std::string& family : key.families) {
      hash = MixHash(hash, std::hash<std::string_view>()(family));
    }
    return hash;
  }
  size_t operator()(const StyleFontProbe& probe) const {
    size_t hash = HashStyleFont(probe.size, probe.bits);
    ForEachFamily(*probe.families, [&hash](const std::string& family) {
      hash = MixHash(hash, std::hash<std::string_view>()(family));
      return true;
    });
    return hash;
  }
};

struct StyleFontEqual {
  using is_transparent = void;
  bool operator()(const StyleFontKey& a, const StyleFontKey& b) const {
    return a.size == b.size && a.bits == b.bits && a.families == b.families;
  }
  bool operator()(const StyleFontKey& key, const StyleFontProbe& probe) const {
    if (key.size != probe.size || key.bits != probe.bits) return false;
    size_t index = 0;
    const bool same = ForEachFamily(*probe.families, [&](const std::string& family) {
      return index < key.families.size() && key.families[index++] == family;
    });
    return same && index == key.families.size();
  }
  bool operator()(const StyleFontProbe& probe, const StyleFontKey& key) const {
    return (*this)(key, probe);
  }
};

// Fonts kept until the font configuration or a generic family's setting changes.
template <typename Map>
struct FontCache {
  uint64_t configuration_generation = 0;
  uint64_t family_generation = 0;
  Map fonts;
};

// Clears `cache` when what its answers depend on has changed, or past `limit` entries (a bounded
// cache starts again). Returns whether it was cleared.
template <typename Map>
bool RenewFontCache(FontCache<Map>& cache, size_t limit) {
  const uint64_t configuration = win::FontConfigurationGeneration();
  if (cache.configuration_generation == configuration &&
      cache.family_generation == g_family_generation && cache.fonts.size() <= limit) {
    return false;
  }
  cache.fonts.clear();
  cache.configuration_generation = configuration;
  cache.family_generation = g_family_generation;
  return true;
}

std::string* GenericFamilies() {
  static std::string families[kGenericFamilyCount] = {
      "sans-serif", "sans-serif", "serif", "sans-serif", "monospace", "cursive", "fantasy"};
  return families;
}

// The generic family a list entry names, or none for a family name.
uint32_t GenericFamilyNamed(const std::string& name) {
  static constexpr struct {
    const char* name;
    uint32_t generic;
  } kGenericNames[] = {
      {"serif", kGenericFamilySerifKind},         {"sans-serif", kGenericFamilySansSerifKind},
      {"monospace", kGenericFamilyMonospaceKind}, {"cursive", kGenericFamilyCursiveKind},
      {"fantasy", kGenericFamilyFantasyKind},     {"-webkit-body", kGenericFamilyStandardKind}};
  for (const auto& entry : kGenericNames) {
    if (name == entry.name) return entry.generic;
  }
  return kGenericFamilyNoneKind;
}

}  // namespace

ScopedDocumentFontSource::ScopedDocumentFontSource(DocumentFontSource* source)
    : previous_(std::exchange(g_document_font_source, source)) {}

ScopedDocumentFontSource::~ScopedDocumentFontSource() { g_document_font_source = previous_; }

DocumentFontSource* ScopedDocumentFontSource::Current() { return g_document_font_source; }

std::string GenericFontFamily(uint32_t generic) {
  return generic < kGenericFamilyCount ? GenericFamilies()[generic] : std::string();
}

std::string SetGenericFontFamily(uint32_t generic, std::string family) {
  if (generic >= kGenericFamilyCount) return std::string();
  ++g_family_generation;
  return std::exchange(GenericFamilies()[generic], std::move(family));
}

WhiteSpace WhiteSpaceOf(const ComputedStyle& style) {
  // Word 2 bits 6-8: normal, pre, pre-wrap, pre-line, nowrap and the older nowrap keyword.
  const uint32_t stored = style.Bits(2, 6, 3);
  if (stored >= 4) return WhiteSpace::kNoWrap;
  return static_cast<WhiteSpace>(stored);
}

namespace {

FontDescription DescriptionForSpec(const FontSelectionSpec& spec) {
  FontDescription description;
  // The list's families in order, generic names through their settings, then the style's own
  // generic family (the list's first generic one, else the standard family), so that a list of
  // families none of which is installed still gets the user's standard font. The font takes the
  // first that is installed, else the system's default.
  auto add = [&description](std::string family) {
    if (family.empty()) return;
    for (const std::string& listed : description.families) {
      if (listed == family) return;
    }
    description.families.push_back(std::move(family));
  };
  for (const std::string& name : spec.family_list.Names()) {
    const uint32_t generic = GenericFamilyNamed(name);
    add(generic == kGenericFamilyNoneKind ? name : GenericFontFamily(generic));
  }
  add(GenericFontFamily((spec.bits_a >> 18) & 7));
  description.families.push_back(std::string());  // the system's default
  description.size = spec.computed_size > 0 ? spec.computed_size : 0;
  // Weight: bits 10-13 hold 100..900 as 0..8; style: bits 4-5, normal, italic, oblique.
  const uint32_t weight = (spec.bits_a >> 10) & 0xf;
  description.weight = static_cast<int>(weight <= 8 ? (weight + 1) * 100 : 400);
  description.italic = ((spec.bits_a >> 4) & 3) != 0;
  // Bits 0-1: the orientation, as the font assembly worked it out from the writing mode and the
  // text orientation.
  description.orientation = static_cast<uint8_t>(spec.bits_a & 3);
  return description;
}

// The primary face's x-height and zero advance, for the ex and ch units: the face the
// description's families give, the current document's own face for a family first (as text finds
// its font, FontForStyle), then the installed fonts.
bool PrimaryMetricsOf(const FontSelectionSpec& spec, PrimaryFaceMetrics* out) {
  const FontDescription description = DescriptionForSpec(spec);
  std::shared_ptr<const Font> font;
  if (DocumentFontSource* source = g_document_font_source;
      source != nullptr && source->HasFaces()) {
    for (const std::string& name : spec.family_list.Names()) {
      font = source->FontForFamily(description, name);
      if (font != nullptr) break;
      win::FontMatch match;
      if (GenericFamilyNamed(name) != kGenericFamilyNoneKind ||
          win::MatchFont({name, description.weight, description.italic}, &match)) {
        break;
      }
    }
  }
  if (font == nullptr) font = Font::ForDescription(description);
  if (font == nullptr) return false;
  const FontMetrics& metrics = font->metrics();
  out->has_x_height = metrics.x_height > 0;
  out->x_height = metrics.x_height;
  out->zero_width = metrics.zero_advance;
  return true;
}

// The text layer reports its faces' metrics to length conversion from the start.
const bool g_primary_metrics_installed = (SetPrimaryFontMetricsProvider(&PrimaryMetricsOf), true);

}  // namespace

FontDescription FontDescriptionFor(const ComputedStyle& style) {
  (void)g_primary_metrics_installed;
  return DescriptionForSpec(style.FontDescription());
}

std::shared_ptr<const Font> FontForStyle(const ComputedStyle& style) {
  // Two levels: the style's own inputs find the font without making its description; a miss
  // makes the description and finds (or makes) the font by it, so every style whose description
  // is the same shares one font object, as layout's comparisons of fonts expect.
  static FontCache<
      std::unordered_map<DescriptionKey, std::shared_ptr<const Font>, HashOf<DescriptionKey>>>
      by_description;
  static FontCache<
      std::unordered_map<StyleFontKey, std::shared_ptr<const Font>, StyleFontHash, StyleFontEqual>>
      by_style;
  // Bounded caches: past a few hundred descriptions they start again, both at once.
  if (RenewFontCache(by_description, 256)) by_style.fonts.clear();
  RenewFontCache(by_style, 1024);
  const FontSelectionSpec& spec = style.FontDescription();
  // Families in order: the document's face for a family wins over an installed font of that
  // name; the first family the document has no face for but the platform has (a generic family
  // always) ends the search in the installed fonts.
  if (DocumentFontSource* source = g_document_font_source;
      source != nullptr && source->HasFaces()) {
    const FontDescription description = FontDescriptionFor(style);
    for (const std::string& name : spec.family_list.Names()) {
      if (std::shared_ptr<const Font> font = source->FontForFamily(description, name)) return font;
      win::FontMatch match;
      if (GenericFamilyNamed(name) != kGenericFamilyNoneKind ||
          win::MatchFont({name, description.weight, description.italic}, &match)) {
        break;
      }
    }
  }
  const StyleFontProbe probe{&spec.family_list, DescriptionSize(spec),
                             spec.bits_a & kDescriptionBits};
  auto known = by_style.fonts.find(probe);
  if (known != by_style.fonts.end()) return known->second;
  const FontDescription description = FontDescriptionFor(style);
  DescriptionKey key(description);
  std::shared_ptr<const Font> font;
  auto found = by_description.fonts.find(key);
  if (found != by_description.fonts.end()) {
    font = found->second;
  } else {
    font = Font::ForDescription(description);
    by_description.fonts.emplace(std::move(key), font);
  }
  StyleFontKey style_key{spec.family_list.Names(), probe.size, probe.bits};
  by_style.fonts.emplace(std::move(style_key), font);
  return font;
}

std::shared_ptr<const Font> FontForCharacter(const ComputedStyle& style,
                                             const std::shared_ptr<const Font>& primary,
                                             uint32_t code_point) {
  if (primary == nullptr || primary->HasGlyphFor(code_point)) return primary;
  static FontCache<
      std::unordered_map<FallbackKey, std::shared_ptr<const Font>, HashOf<FallbackKey>>>
      cache;
  RenewFontCache(cache, 4096);
  const FontDescription description = FontDescriptionFor(style);
  FallbackKey key{DescriptionKey(description), primary->face().path(),
                  static_cast<int32_t>(primary->face().index()), code_point};
  auto found = cache.fonts.find(key);
  if (found != cache.fonts.end()) return found->second != nullptr ? found->second : primary;
  std::shared_ptr<const Font> chosen;
  // The style's own families first, face by face (the document's faces among them), ...
  DocumentFontSource* source = g_document_font_source;
  for (const std::string& name : style.FontDescription().family_list.Names()) {
    std::shared_ptr<const Font> font;
    if (source != nullptr && source->HasFaces()) font = source->FontForFamily(description, name);
    if (font == nullptr) {
      FontDescription single = description;
      const uint32_t generic = GenericFamilyNamed(name);
      single.families = {generic != kGenericFamilyNoneKind ? GenericFontFamily(generic) : name};
      font = Font::ForDescription(single);
    }
    if (font != nullptr && font != primary && font->HasGlyphFor(code_point)) {
      chosen = std::move(font);
      break;
    }
  }
  // ... then the system's fallback faces.
  if (chosen == nullptr) chosen = Font::FallbackFor(description, code_point);
  cache.fonts.emplace(std::move(key), chosen);
  return chosen != nullptr ? chosen : primary;
}

SubpixelLength LineHeightFor(const ComputedStyle& style, const FontMetrics& metrics) {
  const Length& line_height = style.font().line_height;
  if (line_height.IsPercent()) {
    if (line_height.Value() < 0) return SubpixelLength::FromInt(metrics.LineSpacing());
    return SubpixelLength::FromFloat(style.FontSize() * line_height.Value() / 100);
  }
  if (line_height.IsFixed()) return SubpixelLength::FromFloat(line_height.Value());
  return SubpixelLength::FromInt(metrics.LineSpacing());
}

}  // namespace runtime_base
