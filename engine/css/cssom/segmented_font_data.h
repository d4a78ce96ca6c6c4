// SegmentedFontData: the fonts one family of a document's font faces gives text for one font
// description: for each face of the chosen traits that can give a font, that font with the
// characters the face covers (its unicode ranges). FontCacheKey: what a description is cached by,
// with the hash of the family's per-description table (FontDataTable).
//
//   FontDataTable table;
//   FontDataTableKey key = FontDataTableKey::For(description);
//   std::shared_ptr<const SegmentedFontData>& data = table[key];
//   const runtime_base::Font* font = data->FontForCharacter(u'A');
//
// A range is a face's own font once the face has loaded, and while the face downloads the
// fallback font drawn in its place (a loading fallback), whose text is laid out but not drawn in
// the block period of the download. Font data are immutable once made and shared by counted
// references; tables, and the loading fallbacks' questions, are the main thread's.

#ifndef ENGINE_CSS_CSSOM_SEGMENTED_FONT_DATA_H_
#define ENGINE_CSS_CSSOM_SEGMENTED_FONT_DATA_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/css/cssom/font_face.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/fonts/font.h"

namespace engine {

// The key of a font description: a kind, a name, a byte record and two words. Descriptions are
// keyed by kind 1: the byte record holds the family list, word A the size's bits and word B the
// weight, italic and synthesis bits.
struct FontCacheKey {
  static constexpr uint32_t kDescriptionKind = 1;
  uint32_t kind = 0;
  std::string name;
  std::vector<uint8_t> bytes;
  uint32_t a = 0;
  uint32_t b = 0;

  static FontCacheKey ForDescription(const runtime_base::FontDescription& description);
  // Kind 1: the byte record, then word B and word A (each little-endian), hashed as 8-bit
  // characters in pairs, with the full 32-bit mix (0 becomes 0x80000000). Other kinds: the
  // 24-bit hash of the name.
  uint32_t Hash() const;
  friend bool operator==(const FontCacheKey&, const FontCacheKey&) = default;
};

// A table bucket's key: the description's key, the traits it asks for and a word for the
// text orientation (0 horizontal).
struct FontDataTableKey {
  FontCacheKey key;
  uint32_t traits = 0;
  uint32_t orientation = 0;

  static FontDataTableKey For(const runtime_base::FontDescription& description);
  // The 24-bit hash of four words read as eight 16-bit units: the key's hash, the traits, the
  // orientation and the variation settings' hash (0: descriptions carry none).
  uint32_t Hash() const;
  friend bool operator==(const FontDataTableKey&, const FontDataTableKey&) = default;
};

struct FontDataTableKeyHash {
  size_t operator()(const FontDataTableKey& key) const { return key.Hash(); }
};

// The gate of a loading fallback font: made invisible when the face's download was in its block
// period, it hides its text while the face still waits in that period (the first hidden answer
// starts the download's invisible-text time). The face is watched weakly: a face that went lets
// the text be drawn.
class LoadingFallbackFontData final : public runtime_base::FontDrawingGate {
 public:
  LoadingFallbackFontData(FontFace* face, bool invisible) : face_(face), invisible_(invisible) {}
  bool invisible() const { return invisible_; }
  bool ShouldSkipDrawing() const override;

 private:
  GcWeakRootHandle<FontFace> face_;
  bool invisible_;
};

// One face's font for a description with the characters it covers (no ranges: every one).
class FontDataRange {
 public:
  FontDataRange(std::shared_ptr<const runtime_base::Font> font,
                std::vector<FontFaceCore::Range> ranges, bool loading_fallback = false)
      : font_(std::move(font)), ranges_(std::move(ranges)), loading_fallback_(loading_fallback) {}

  const std::shared_ptr<const runtime_base::Font>& font() const { return font_; }
  const std::vector<FontFaceCore::Range>& ranges() const { return ranges_; }
  // The font stands in for the face while it downloads.
  bool loading_fallback() const { return loading_fallback_; }
  bool Covers(uint32_t code_point) const;

 private:
  std::shared_ptr<const runtime_base::Font> font_;
  std::vector<FontFaceCore::Range> ranges_;
  bool loading_fallback_;
};

class SegmentedFontData {
 public:
  void AppendRange(FontDataRange range) { ranges_.push_back(std::move(range)); }
  // Ranges in the order characters look for their font: the family's last face first.
  const std::vector<FontDataRange>& ranges() const { return ranges_; }
  bool empty() const { return ranges_.empty(); }
  // The font of the first range that covers the character; null when none does.
  const runtime_base::Font* FontForCharacter(uint32_t code_point) const;

 private:
  std::vector<FontDataRange> ranges_;
};

using FontDataTable = std::unordered_map<FontDataTableKey, std::shared_ptr<const SegmentedFontData>,
                                         FontDataTableKeyHash>;

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_SEGMENTED_FONT_DATA_H_
