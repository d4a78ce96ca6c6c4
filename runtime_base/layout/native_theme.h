// NativeTheme: the process-wide look of form controls that have an appearance. One set of
// metrics serves the style adjustment (each control's default size and border), the layout
// queries (how far a control's painting reaches past its border box, the baseline of check boxes
// and radio buttons, whether hovering repaints) and the painting itself, so what is measured is
// what is drawn. The look is flat and light: white fields with a grey frame, grey buttons, and the
// desktop's accent colour (or the style's `accent-color`) where a control is checked or focused;
// under `color-scheme: dark` the same look in dark fields and buttons with light frames and text.
//
//   NativeTheme& theme = NativeTheme::Get();
//   theme.AdjustStyle(style, /*author_border=*/false);      // from the style adjustment
//   ControlState state;  state.checked = true;
//   theme.Paint(ThemeAppearanceOf(*style), state, *style, border_box, canvas);
//
// The painter asks the engine for a control's states through the ControlStateSource it installs
// (SetControlStateSource); without one, controls paint in their normal state. Main thread only.

#ifndef RUNTIME_BASE_LAYOUT_NATIVE_THEME_H_
#define RUNTIME_BASE_LAYOUT_NATIVE_THEME_H_

#include <stdint.h>

#include <string>

#include "gfx2d/canvas.h"
#include "gfx2d/geometry.h"
#include "runtime_base/style/computed_style.h"

namespace runtime_base {

class LayoutNodeBase;

// The appearance kinds a computed style keeps (0 none; the keyword order of the property).
enum ThemeAppearance : uint32_t {
  kAppearanceNone = 0,
  kAppearanceCheckbox = 1,
  kAppearanceRadio = 2,
  kAppearancePushButton = 3,
  kAppearanceSquareButton = 4,
  kAppearanceButton = 5,
  kAppearanceButtonBevel = 6,
  kAppearanceInnerSpinButton = 7,
  kAppearanceListbox = 8,
  kAppearanceMenulist = 33,
  kAppearanceMenulistButton = 34,
  kAppearanceMeter = 37,
  kAppearanceProgressBar = 38,
  kAppearanceSliderHorizontal = 40,
  kAppearanceSliderVertical = 41,
  kAppearanceSearchfield = 45,
  kAppearanceTextfield = 47,
  kAppearanceTextarea = 48,
};

// The appearance of `style` (extra bits_a bits 11-16) and whether the author changed the
// background or the border the default style sheets give the control (extra bits_b 29 and 30).
inline uint32_t ThemeAppearanceOf(const ComputedStyle& style) {
  return (style.extra().bits_a >> 11) & 0x3F;
}
inline bool ThemeAuthorStyledBox(const ComputedStyle& style) {
  return (style.extra().bits_b & ((1u << 29) | (1u << 30))) != 0;
}

// What a control is showing, as the engine reads it from the element.
struct ControlState {
  bool checked = false;
  bool indeterminate = false;
  bool disabled = false;
  bool read_only = false;
  bool focused = false;
  bool hovered = false;
  bool pressed = false;
  // A text field whose value is empty shows its placeholder text (in a lighter colour).
  bool empty = false;
  std::u16string placeholder;
  // Ranges, progress bars and meters: the value's place between the minimum (0) and the
  // maximum (1); NaN or anything outside is clamped. A negative `fraction` on a progress bar
  // means indeterminate.
  double fraction = 0;
  // A meter's value region: 0 optimum, 1 suboptimal, 2 even less good.
  int32_t gauge_region = 0;
  // A number field shows its spin buttons; a search field with a value its cancel button.
  bool spin_buttons = false;
  bool cancel_button = false;
  // The spin button under the pointer and the one held pressed: 1 up, -1 down, 0 neither.
  int32_t spin_hovered = 0;
  int32_t spin_pressed = 0;
  // A button that is its form's default (submit) button.
  bool default_button = false;
  // A colour input's chosen colour (0xAARRGGBB; 0 for no colour input), drawn as its swatch.
  uint32_t swatch = 0;
};

// The colours a control is drawn in (0xAARRGGBB), as the theme picks them for a style: the light
// palette, or the dark one where `color-scheme` lists dark, with the accent colour of
// `accent-color` (the desktop's while that is auto) where a control is checked, filled or focused.
struct ControlPalette {
  bool dark = false;
  uint32_t accent = 0;
  uint32_t field_fill = 0;
  uint32_t field_frame = 0;
  uint32_t field_frame_hovered = 0;
  uint32_t disabled_fill = 0;
  uint32_t disabled_frame = 0;
  uint32_t disabled_mark = 0;
  uint32_t read_only_fill = 0;
  uint32_t button_fill = 0;
  uint32_t button_fill_hovered = 0;
  uint32_t button_fill_pressed = 0;
  uint32_t button_frame = 0;
  uint32_t check_frame = 0;
  // The check mark, the radio dot's centre, the cancel button's cross.
  uint32_t mark = 0;
  uint32_t placeholder = 0;
  // Arrows and chevrons on buttons.
  uint32_t glyph = 0;
  uint32_t gauge_track = 0;
  uint32_t gauge_frame = 0;
  uint32_t slider_track = 0;
  uint32_t cancel_disc = 0;
  uint32_t swatch_frame = 0;
  // The text of a control whose colour the page left at the initial black.
  uint32_t text = 0;
};

// The parts of a scrollbar, in the values the engine's scrollbar keeps for them.
enum class ThemeScrollbarPart : uint8_t {
  kNone = 0,
  kBackTrack = 1,
  kThumb = 2,
  kForwardTrack = 3,
  kBackButton = 4,
  kForwardButton = 5,
};

// What a scrollbar shows: its direction, the visible part of its area's contents and their whole
// length along it (pixels), the scroll position, whether there is anything to scroll, and the
// part under the mouse and the one held pressed.
struct ScrollbarState {
  bool vertical = true;
  bool enabled = true;
  int32_t visible_size = 0;
  int32_t total_size = 0;
  float position = 0;
  ThemeScrollbarPart hovered = ThemeScrollbarPart::kNone;
  ThemeScrollbarPart pressed = ThemeScrollbarPart::kNone;
};

// Where a scrollbar's parts lie in its own space (its frame's origin at 0, 0): the two arrow
// buttons at its ends, the track between them, and the thumb on the track (empty while everything
// is visible, the scrollbar is disabled, or the track is too short for the thumb's minimum).
struct ScrollbarParts {
  gfx2d::IntRect back_button;
  gfx2d::IntRect track;
  gfx2d::IntRect thumb;
  gfx2d::IntRect forward_button;
};

// Fills `state` for a control's box; false when the box stands for no control (normal state).
using ControlStateSource = bool (*)(const LayoutNodeBase& box, ControlState* state);
void SetControlStateSource(ControlStateSource source);
ControlStateSource GetControlStateSource();

class NativeTheme {
 public:
  // The process's theme.
  static NativeTheme& Get();

  // Metrics, in CSS pixels before zoom.
  static constexpr int32_t kCheckboxSize = 13;
  static constexpr int32_t kRangeWidth = 129;
  static constexpr int32_t kRangeHeight = 16;
  static constexpr int32_t kFieldWidth = 140;
  static constexpr int32_t kFieldBorder = 2;
  static constexpr int32_t kButtonBorder = 2;
  // The focus ring of check boxes, radio buttons and buttons lies this far outside the box.
  static constexpr int32_t kFocusRingOutset = 2;
  // A menu list's arrow is centred in this much room inside its right border (the default style
  // sheet's right padding keeps it free of the label).
  static constexpr int32_t kMenuListArrowRoom = 20;
  // A number field's spin buttons take this much of the room inside its right border (the
  // default style sheet's right padding keeps it free of the text), a search field's cancel
  // button as much.
  static constexpr int32_t kSpinButtonWidth = 15;
  static constexpr int32_t kCancelButtonWidth = 15;

  // A scrollbar's thickness, and the shortest its thumb is drawn (so it stays easy to take hold
  // of). An arrow button is as long as the scrollbar is thick, each half the scrollbar where it
  // is shorter than two of them.
  static constexpr int32_t kScrollbarThickness = 15;
  static constexpr int32_t kScrollbarMinThumbLength = 17;

  // The theme's part of the style adjustment for a style with an appearance: an auto width or
  // height takes the control's default size, and, unless the author set a border of their own
  // (`author_border`), the border takes the theme's widths; under `color-scheme: dark` a text
  // colour left at the initial black takes the dark palette's light one. Styles without an
  // appearance are left.
  void AdjustStyle(ComputedStyle* style, bool author_border) const;

  // The area a control with `appearance` paints, given its border box: grown by the focus ring
  // where that lies outside. A rectangle with no area, or an appearance the theme does not draw,
  // comes back unchanged.
  gfx2d::IntRect InflateRect(uint32_t appearance, const gfx2d::IntRect& border_box) const;
  // The baseline of a check box or radio button, from the top of its border box of
  // `border_box_height` pixels: its bottom edge less the margin under the glyph (the box sits on
  // the line like a character); -1 for other appearances.
  int32_t ControlBaseline(uint32_t appearance, int32_t border_box_height) const;
  // Whether a hovered control of `appearance` paints otherwise than a plain one.
  bool ShowsHover(uint32_t appearance) const;
  // Whether the theme draws controls of `appearance`.
  bool Draws(uint32_t appearance) const;

  // Paints the control into `border_box`; false when the theme draws nothing for `appearance`
  // (then the box paints as CSS says). `style` gives the colours, the font of the placeholder and
  // `accent-color`. Any rectangle is accepted: empty ones draw nothing, huge ones are drawn within
  // `canvas`'s clip.
  bool Paint(uint32_t appearance, const ControlState& state, const ComputedStyle& style,
             const gfx2d::IntRect& border_box, gfx2d::Canvas* canvas) const;

  // The spin buttons of a number field whose border box is `border_box` (in pixels after
  // zoom): the room inside its right border, top half steps up, bottom half down. Empty when the
  // box is too small to hold them.
  gfx2d::Rect SpinButtonsRect(const ComputedStyle& style, const gfx2d::Rect& border_box) const;
  // Which spin button the point (`x`, `y`) of the same space is on: 1 up, -1 down, 0 neither.
  int32_t SpinButtonAt(const ComputedStyle& style, const gfx2d::Rect& border_box, float x,
                       float y) const;
  // Whether the point (`x`, `y`) of the same space is on a search field's cancel button (the
  // room inside its right border the button is centred in).
  bool CancelButtonAt(const ComputedStyle& style, const gfx2d::Rect& border_box, float x,
                      float y) const;

  // Where on a horizontal range's track the point at `x` lies: 0 at the thumb's first place, 1
  // at its last (the thumb's centre keeps its radius inside each end), clamped; NaN when the
  // box has no room for a thumb or `x` is no number.
  double SliderFractionAt(const gfx2d::Rect& border_box, float x) const;
  // The same for a range of `style` at the point (`x`, `y`), along the way it runs: across from
  // the left, down from the top in a vertical writing mode, up from the bottom for
  // `slider-vertical`.
  double SliderFractionAt(const ComputedStyle& style, const gfx2d::Rect& border_box, float x,
                          float y) const;

  // A scrollbar of `width` by `height` pixels showing `state`: where its parts lie, and which
  // part the point (`x`, `y`) of its own space is on (none outside it). Negative sizes count as
  // empty.
  ScrollbarParts ScrollbarLayout(const ScrollbarState& state, int32_t width, int32_t height) const;
  ThemeScrollbarPart ScrollbarPartAt(const ScrollbarState& state, int32_t width, int32_t height,
                                     int32_t x, int32_t y) const;
  // Draws a scrollbar into `frame` (in `canvas`'s space): the track, the arrow buttons with their
  // arrows, and the thumb; the hovered and pressed parts darker (a pressed thumb in the accent
  // colour), the arrows greyed while there is nothing to scroll or the bar is disabled. The
  // corner where two scrollbars meet is drawn by PaintScrollCorner.
  void PaintScrollbar(const ScrollbarState& state, const gfx2d::IntRect& frame,
                      gfx2d::Canvas* canvas) const;
  void PaintScrollCorner(const gfx2d::IntRect& corner, gfx2d::Canvas* canvas) const;

  // The colours controls of `style` are drawn in.
  ControlPalette PaletteFor(const ComputedStyle& style) const;

  // The accent colour (0xAARRGGBB): the one set here, else the desktop's colorization colour.
  uint32_t AccentColor() const;
  // Sets the accent colour; 0 goes back to the desktop's.
  void SetAccentColor(uint32_t argb) { accent_override_ = argb; }

 private:
  NativeTheme() = default;
  uint32_t accent_override_ = 0;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_NATIVE_THEME_H_
