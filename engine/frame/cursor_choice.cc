/*
 * Turns a stored cursor keyword into a platform cursor through a fixed table, with the arrow for
 * values past its end.
 */
#include "engine/frame/cursor_choice.h"

namespace engine {

// Keywords and enum values are numbered differently, so a cast will not do. Auto and default share
// the arrow, so keyword 2 gives kNone, whose value is 1; keyword 31 repeats kMove, so keyword 32
// gives kZoomIn, value 30.
PlatformCursor PlatformCursorOfKeyword(uint32_t keyword) {
  // Indexed by the stored keyword; all-scroll (31) shows the move cursor.
  static constexpr PlatformCursor kByKeyword[] = {
      PlatformCursor::kArrow,
      PlatformCursor::kArrow,
      PlatformCursor::kNone,
      PlatformCursor::kContextMenu,
      PlatformCursor::kHelp,
      PlatformCursor::kHand,
      PlatformCursor::kProgress,
      PlatformCursor::kWait,
      PlatformCursor::kCell,
      PlatformCursor::kCrosshair,
      PlatformCursor::kIBeam,
      PlatformCursor::kVerticalIBeam,
      PlatformCursor::kAlias,
      PlatformCursor::kCopy,
      PlatformCursor::kMove,
      PlatformCursor::kNoDrop,
      PlatformCursor::kNotAllowed,
      PlatformCursor::kEastResize,
      PlatformCursor::kNorthResize,
      PlatformCursor::kNorthEastResize,
      PlatformCursor::kNorthWestResize,
      PlatformCursor::kSouthResize,
      PlatformCursor::kSouthEastResize,
      PlatformCursor::kSouthWestResize,
      PlatformCursor::kWestResize,
      PlatformCursor::kEastWestResize,
      PlatformCursor::kNorthSouthResize,
      PlatformCursor::kNorthEastSouthWestResize,
      PlatformCursor::kNorthWestSouthEastResize,
      PlatformCursor::kColumnResize,
      PlatformCursor::kRowResize,
      PlatformCursor::kMove,
      PlatformCursor::kZoomIn,
      PlatformCursor::kZoomOut,
      PlatformCursor::kGrab,
      PlatformCursor::kGrabbing,
  };
  // An entry added or dropped stops the build here; the bound in the return below has to change
  // with it.
  static_assert(sizeof(kByKeyword) / sizeof(kByKeyword[0]) == 36);
  return keyword < 36 ? kByKeyword[keyword] : PlatformCursor::kArrow;
}

}  // namespace engine
