// ScrollToOptions: what a scroll-to or scroll-by asks for: a behaviour and either coordinate,
// each present or not; the scroll behaviours a behaviour text names; and the alignments of a
// scroll into view.
//
//   engine::ScrollToOptions options;
//   options.has_top = true;
//   options.top = 100;                   // left stays where it is
//   element->ScrollToWithOptions(options);
//
// Plain values; any thread.

#ifndef ENGINE_DOM_NAMES_SCROLL_TO_OPTIONS_H_
#define ENGINE_DOM_NAMES_SCROLL_TO_OPTIONS_H_

#include <stdint.h>

#include <string_view>

namespace engine {

enum class ScrollBehavior : uint8_t { kAuto, kInstant, kSmooth };

struct ScrollToOptions {
  std::string_view behavior = "auto";
  bool has_left = false;
  double left = 0;
  bool has_top = false;
  double top = 0;
};

// How a scroll into view places a rectangle along one axis: only as far as needed to bring it
// to the nearer edge, centred when it is not fully shown, or always centred, at the start or at
// the end.
enum class ScrollAlignment : uint8_t {
  kToEdgeIfNeeded,
  kCenterIfNeeded,
  kTopAlways,
  kBottomAlways,
  kCenterAlways,
};

// The scroll position along one axis that shows the range [start, start + length) in a
// visible range of `visible_length` now starting at `visible_start`, as `alignment` asks. A range
// longer than the visible one aligns its start unless it is to go to the bottom always.
double AlignedScrollPosition(double start, double length, double visible_start,
                             double visible_length, ScrollAlignment alignment);

// The behaviour a text names ("auto", "instant" or "smooth"); false for any other text.
[[nodiscard]] bool ParseScrollBehavior(std::string_view text, ScrollBehavior* behavior);

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_SCROLL_TO_OPTIONS_H_
