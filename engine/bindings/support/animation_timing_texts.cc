#include "engine/bindings/support/animation_timing_texts.h"

namespace engine {
namespace {

// The keyword of `value` in `keywords`, the first one when it is out of range.
template <size_t N>
RefString KeywordOf(const char* const (&keywords)[N], int32_t value) {
  size_t index = value >= 0 && static_cast<size_t>(value) < N ? static_cast<size_t>(value) : 0;
  RefString text;
  MakeRefString(&text, keywords[index]);
  return text;
}

}  // namespace

RefString FillModeKeyword(int32_t fill_mode) {
  static constexpr const char* kKeywords[] = {"none", "forwards", "backwards", "both", "auto"};
  return KeywordOf(kKeywords, fill_mode);
}

RefString DirectionKeyword(int32_t direction) {
  static constexpr const char* kKeywords[] = {"normal", "reverse", "alternate",
                                              "alternate-reverse"};
  return KeywordOf(kKeywords, direction);
}

}  // namespace engine
