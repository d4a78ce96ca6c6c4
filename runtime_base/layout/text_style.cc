#include "runtime_base/layout/text_style.h"

#include <unordered_map>
#include <utility>

#include "win/font_service.h"

namespace runtime_base {
namespace {

constexpr uint32_t kGenericFamilyCount = 7;

thread_local DocumentFontSource* g_document_font_source = nullptr;

// Bumped whenever a generic family's setting changes.
uint64_t g_family_generation = 0;

struct FontCache {
  uint64_t configuration_generation = 0;
  uint64_t family_generation = 0;
  std::unordered_map<std::string, std::shared_ptr<const Font>> fonts;
};

std::string KeyFor(const FontDescription& description) {
  std::string key;
  for (const std::string& family : description.families) key += family + '\n';
  key += std::to_string(description.size) + ' ' + std::to_string(description.weight) +
         (description.italic ? " i" : " n");
  return key;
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
  return description;
}

// The primary face's x-height and zero advance, for the ex and ch units: the face the
// description's families give (the installed fonts; a document's faces are not consulted while
// styles convert lengths).
bool PrimaryMetricsOf(const FontSelectionSpec& spec, PrimaryFaceMetrics* out) {
  std::shared_ptr<const Font> font = Font::ForDescription(DescriptionForSpec(spec));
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
  static FontCache cache;
  const uint64_t configuration = win::FontConfigurationGeneration();
  // A bounded cache: past a few hundred descriptions it starts again.
  if (cache.configuration_generation != configuration ||
      cache.family_generation != g_family_generation || cache.fonts.size() > 256) {
    cache.fonts.clear();
    cache.configuration_generation = configuration;
    cache.family_generation = g_family_generation;
  }
  const FontDescription description = FontDescriptionFor(style);
  // Families in order: the document's face for a family wins over an installed font of that
  // name; the first family the document has no face for but the platform has (a generic family
  // always) ends the search in the installed fonts.
  if (DocumentFontSource* source = g_document_font_source;
      source != nullptr && source->HasFaces()) {
    for (const std::string& name : style.FontDescription().family_list.Names()) {
      if (std::shared_ptr<const Font> font = source->FontForFamily(description, name)) return font;
      win::FontMatch match;
      if (GenericFamilyNamed(name) != kGenericFamilyNoneKind ||
          win::MatchFont({name, description.weight, description.italic}, &match)) {
        break;
      }
    }
  }
  std::string key = KeyFor(description);
  auto found = cache.fonts.find(key);
  if (found != cache.fonts.end()) return found->second;
  std::shared_ptr<const Font> font = Font::ForDescription(description);
  cache.fonts.emplace(std::move(key), font);
  return font;
}

std::shared_ptr<const Font> FontForCharacter(const ComputedStyle& style,
                                             const std::shared_ptr<const Font>& primary,
                                             uint32_t code_point) {
  if (primary == nullptr || primary->HasGlyphFor(code_point)) return primary;
  static FontCache cache;
  const uint64_t configuration = win::FontConfigurationGeneration();
  if (cache.configuration_generation != configuration ||
      cache.family_generation != g_family_generation || cache.fonts.size() > 4096) {
    cache.fonts.clear();
    cache.configuration_generation = configuration;
    cache.family_generation = g_family_generation;
  }
  const FontDescription description = FontDescriptionFor(style);
  std::string key = KeyFor(description) + '\n' + primary->face().path() + ' ' +
                    std::to_string(primary->face().index()) + ' ' + std::to_string(code_point);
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
