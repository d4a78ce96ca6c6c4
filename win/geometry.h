// Plain geometry records of our Windows layer: rectangles in pixels of the virtual screen.
//
//   win::RECT bounds = {0, 0, 800, 600};
//   if (win::RectWidth(bounds) > 0) ...
//
// Value types; any thread.

#ifndef WIN_GEOMETRY_H_
#define WIN_GEOMETRY_H_

#include <cstdint>

namespace win {

// Right and bottom are exclusive.
struct RECT {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
  friend bool operator==(const RECT&, const RECT&) = default;
};

inline std::int32_t RectWidth(const RECT& rect) { return rect.right - rect.left; }
inline std::int32_t RectHeight(const RECT& rect) { return rect.bottom - rect.top; }

}  // namespace win

#endif  // WIN_GEOMETRY_H_
