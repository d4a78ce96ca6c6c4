// A rectangle as "x,y wxh" in pixels, for frame tests that compare the boxes layout placed.
#ifndef ENGINE_TESTING_RECT_TEXT_H_
#define ENGINE_TESTING_RECT_TEXT_H_

#include <sstream>
#include <string>

#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {

inline std::string RectText(const runtime_base::SubpixelRect& rect) {
  std::ostringstream out;
  out << rect.x().ToFloat() << "," << rect.y().ToFloat() << " " << rect.width().ToFloat() << "x"
      << rect.height().ToFloat();
  return out.str();
}

}  // namespace engine

#endif  // ENGINE_TESTING_RECT_TEXT_H_
