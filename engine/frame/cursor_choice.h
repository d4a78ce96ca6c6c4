// CursorChoice: what the pointer shows over a frame, as the frame's input handling chooses it
// from style and context and hands it through the frame view to the page client: one of the
// platform's cursors, or an image of the page's own with its hot spot and scale. A choice that is
// not set means "leave the cursor as it is".
//
//   CursorChoice hand = CursorChoice::Of(PlatformCursor::kHand);
//   CursorChoice same = CursorChoice::NoChange();          // set == false
//   PlatformCursorOfKeyword(14) == PlatformCursorOfKeyword(31);   // move, for move and all-scroll
//
// Plain values; the image is one of the engine's collected style images, kept alive by the style
// that named it (a choice is used at once and not kept). Main thread only.

#ifndef ENGINE_FRAME_CURSOR_CHOICE_H_
#define ENGINE_FRAME_CURSOR_CHOICE_H_

#include <stdint.h>

namespace engine {

class StyleImage;

// The platform's cursors. kCustom is an image of the page's own.
enum class PlatformCursor : int32_t {
  kArrow = 0,
  kNone,
  kContextMenu,
  kHelp,
  kHand,
  kProgress,
  kWait,
  kCell,
  kCrosshair,
  kIBeam,
  kVerticalIBeam,
  kAlias,
  kCopy,
  kMove,
  kNoDrop,
  kNotAllowed,
  kEastResize,
  kNorthResize,
  kNorthEastResize,
  kNorthWestResize,
  kSouthResize,
  kSouthEastResize,
  kSouthWestResize,
  kWestResize,
  kEastWestResize,
  kNorthSouthResize,
  kNorthEastSouthWestResize,
  kNorthWestSouthEastResize,
  kColumnResize,
  kRowResize,
  kZoomIn,
  kZoomOut,
  kGrab,
  kGrabbing,
  kCustom,
};

// The cursor of a stored cursor keyword (the cursor property's keywords in their standard order:
// 0 auto, 1 default, 2 none, ... 35 grabbing). Auto has no cursor of its own (its context rules
// decide) and gives the arrow here, like every value above 35.
PlatformCursor PlatformCursorOfKeyword(uint32_t keyword);

struct CursorChoice {
  // False: no change (kind() of such a choice is meaningless).
  bool set = false;
  PlatformCursor cursor = PlatformCursor::kArrow;
  // kCustom only: the image, whether the style gave a hot spot, the hot spot in device pixels of
  // the image (the style's hot spot times the scale, rounded) and the image's scale.
  const StyleImage* image = nullptr;
  bool hot_spot_specified = false;
  int32_t hot_spot_x = 0;
  int32_t hot_spot_y = 0;
  float scale = 1;

  static CursorChoice NoChange() { return {}; }
  static CursorChoice Of(PlatformCursor cursor) {
    CursorChoice choice;
    choice.set = true;
    choice.cursor = cursor;
    return choice;
  }
  friend bool operator==(const CursorChoice&, const CursorChoice&) = default;
};

}  // namespace engine

#endif  // ENGINE_FRAME_CURSOR_CHOICE_H_
