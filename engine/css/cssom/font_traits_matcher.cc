#include "engine/css/cssom/font_traits_matcher.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

// The order in which weight classes are tried for each wanted class, turned into preferences:
// the first tried gets 9, the last 1.
constexpr std::array<std::array<int8_t, 9>, 9> MakeWeightPreferences() {
  std::array<std::array<int8_t, 9>, 9> table{};
  for (int wanted = 0; wanted < 9; ++wanted) {
    std::array<int, 9> order{};
    int count = 0;
    order[count++] = wanted;
    if (wanted == 3) order[count++] = 4;  // 400 tries 500 before the lighter weights
    if (wanted <= 4) {
      for (int w = wanted - 1; w >= 0; --w) order[count++] = w;
      for (int w = wanted + 1; w < 9; ++w) {
        if (!(wanted == 3 && w == 4)) order[count++] = w;
      }
    } else {
      for (int w = wanted + 1; w < 9; ++w) order[count++] = w;
      for (int w = wanted - 1; w >= 0; --w) order[count++] = w;
    }
    for (int rank = 0; rank < 9; ++rank) table[wanted][order[rank]] = static_cast<int8_t>(9 - rank);
  }
  return table;
}

constexpr std::array<std::array<int8_t, 9>, 9> kWeightPreferences = MakeWeightPreferences();

// Rows: wanted style class; columns: the candidate's.
constexpr int8_t kStylePreferences[3][3] = {{2, 1, 0}, {0, 2, 1}, {0, 1, 2}};

int32_t StylePreference(uint32_t wanted, uint32_t candidate) {
  if (wanted > 2 || candidate > 2) return -1;
  return kStylePreferences[wanted][candidate];
}

}  // namespace

uint32_t FontTraitsOf(const runtime_base::FontDescription& description) {
  const int weight = std::clamp(description.weight, 100, 900);
  const uint32_t weight_class = static_cast<uint32_t>(std::lround(weight / 100.0)) - 1;
  return MakeFontTraits(description.italic ? kFontStyleItalic : kFontStyleNormal, weight_class,
                        kFontStretchNormal);
}

uint32_t SyntheticStyleFlags(uint32_t face, uint32_t wanted) {
  uint32_t flags = 0;
  if (FontTraitsWeight(face) <= 4 && FontTraitsWeight(wanted) >= 5) flags |= kSyntheticBoldFlag;
  if (FontTraitsStyle(face) == kFontStyleNormal && FontTraitsStyle(wanted) == kFontStyleItalic) {
    flags |= kSyntheticItalicFlag;
  }
  return flags;
}

int32_t FontTraitsMatcher::WeightPreference(uint32_t wanted, uint32_t candidate) {
  if (wanted > 8 || candidate > 8) return 0;
  return kWeightPreferences[wanted][candidate];
}

bool FontTraitsMatcher::IsBetterCandidate(uint32_t wanted, uint32_t a, uint32_t b) {
  const int32_t stretch = static_cast<int32_t>(FontTraitsStretch(wanted));
  const int32_t distance_a = std::abs(stretch - static_cast<int32_t>(FontTraitsStretch(a)));
  const int32_t distance_b = std::abs(stretch - static_cast<int32_t>(FontTraitsStretch(b)));
  if (distance_a != distance_b) return distance_a < distance_b;
  // Note: a narrower and a wider face at the same distance are told apart by the direction in
  // which widths are tried (narrower first for a wanted width up to normal, wider first above),
  // so the choice never depends on the order the faces were added in.
  if (FontTraitsStretch(a) != FontTraitsStretch(b)) {
    const bool a_narrower = FontTraitsStretch(a) < FontTraitsStretch(b);
    return stretch <= static_cast<int32_t>(kFontStretchNormal) ? a_narrower : !a_narrower;
  }
  const int32_t style_a = StylePreference(FontTraitsStyle(wanted), FontTraitsStyle(a));
  const int32_t style_b = StylePreference(FontTraitsStyle(wanted), FontTraitsStyle(b));
  if (style_a != style_b) return style_a > style_b;
  return WeightPreference(FontTraitsWeight(wanted), FontTraitsWeight(a)) >
         WeightPreference(FontTraitsWeight(wanted), FontTraitsWeight(b));
}

}  // namespace engine
