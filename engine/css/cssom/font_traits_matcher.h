// Font traits and the choice among a family's faces. A traits word packs the style class (bits 0-1:
// 0 normal, 1 oblique, 2 italic), the weight class (bits 2-5: 0-8 for the weights 100-900) and the
// stretch class (bits 6-9: 1 ultra-condensed .. 5 normal .. 9 ultra-expanded).
//
//   uint32_t wanted = FontTraitsOf(description);             // italic 700 -> style 2, weight 6
//   if (FontTraitsMatcher::IsBetterCandidate(wanted, a, b)) ...  // a over b
//   uint32_t flags = SyntheticStyleFlags(face_traits, wanted);   // bold and italic to synthesise
//
// The comparison is the font matching order of style sheets: stretch distance first (at equal
// distance the narrower face for a wanted width up to normal, the wider one above), then the
// style preference, then the weight preference (for a wanted weight up to 500, lighter faces come
// before heavier ones, 400 and 500 preferring each other first; above 500 heavier faces first).

#ifndef ENGINE_CSS_CSSOM_FONT_TRAITS_MATCHER_H_
#define ENGINE_CSS_CSSOM_FONT_TRAITS_MATCHER_H_

#include <stdint.h>

#include "runtime_base/fonts/font.h"

namespace engine {

inline constexpr uint32_t kFontStyleNormal = 0;
inline constexpr uint32_t kFontStyleOblique = 1;
inline constexpr uint32_t kFontStyleItalic = 2;
inline constexpr uint32_t kFontStretchNormal = 5;

inline constexpr uint32_t FontTraitsStyle(uint32_t traits) { return traits & 3; }
inline constexpr uint32_t FontTraitsWeight(uint32_t traits) { return (traits >> 2) & 0xf; }
inline constexpr uint32_t FontTraitsStretch(uint32_t traits) { return (traits >> 6) & 0xf; }
inline constexpr uint32_t MakeFontTraits(uint32_t style, uint32_t weight, uint32_t stretch) {
  return (style & 3) | ((weight & 0xf) << 2) | ((stretch & 0xf) << 6);
}

// The traits a description asks for (normal stretch; weights rounded to the nearest hundred and
// kept within 100-900).
uint32_t FontTraitsOf(const runtime_base::FontDescription& description);

// Synthesis a face of `face` traits needs to stand for `wanted`.
inline constexpr uint32_t kSyntheticBoldFlag = 1u << 8;
inline constexpr uint32_t kSyntheticItalicFlag = 1u << 9;
// Bold when the face is at most 500 and 600 or more is wanted; italic when the face is normal and
// italic is wanted.
uint32_t SyntheticStyleFlags(uint32_t face, uint32_t wanted);

class FontTraitsMatcher {
 public:
  // Whether a face of traits `a` matches `wanted` better than one of traits `b`.
  static bool IsBetterCandidate(uint32_t wanted, uint32_t a, uint32_t b);
  // How much a face of weight class `candidate` is preferred for weight class `wanted` (higher is
  // better; 0 for classes outside 0-8).
  static int32_t WeightPreference(uint32_t wanted, uint32_t candidate);
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_FONT_TRAITS_MATCHER_H_
