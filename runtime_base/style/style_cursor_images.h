// CursorImages: the images a style's cursor property offers before its keyword, in the order
// given, each with its hot spot when one was written.
//
//   StyleGroupRef<CursorImages> images = StyleGroupRef<CursorImages>::Create();
//   CursorImages::MutableAccess(&images)->entries.push_back({image, true, 3, 4});
//
// A style whose cursor is a keyword alone holds no list (a null reference). Shared between
// styles like the other groups; the images are borrowed from the style layer, which keeps them
// alive as long as the value that made them. Main thread only.

#ifndef RUNTIME_BASE_STYLE_STYLE_CURSOR_IMAGES_H_
#define RUNTIME_BASE_STYLE_STYLE_CURSOR_IMAGES_H_

#include <stdint.h>

#include <vector>

#include "runtime_base/style/style_data_group.h"

namespace runtime_base {

class StyleImage;

// One cursor image: the image (never null), whether a hot spot was given, and the hot spot in
// image pixels (0, 0 when none was given).
struct CursorImageEntry {
  StyleImage* image = nullptr;
  bool has_hot_spot = false;
  int32_t hot_spot_x = 0;
  int32_t hot_spot_y = 0;
  bool operator==(const CursorImageEntry& other) const = default;
};

class CursorImages : public StyleDataGroup<CursorImages> {
 public:
  std::vector<CursorImageEntry> entries;
  bool operator==(const CursorImages& other) const = default;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_CURSOR_IMAGES_H_
