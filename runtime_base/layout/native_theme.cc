#include "runtime_base/layout/native_theme.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "gfx2d/paint.h"
#include "gfx2d/path.h"
#include "gfx2d/rounded_rectangle.h"
#include "gfx2d/text_blob.h"
#include "gfx2d/typeface.h"
#include "runtime_base/layout/box_tree_painter.h"
#include "runtime_base/layout/shaped_text.h"
#include "runtime_base/layout/text_style.h"
#include "win/desktop/system_colors.h"

namespace runtime_base {

namespace {

ControlStateSource g_control_state_source = nullptr;

// The look's colours (0xAARRGGBB): the light palette, and the dark one `color-scheme: dark` asks
// for (dark fields and buttons, light frames, glyphs and text). The accent is filled in per style.
constexpr ControlPalette kLightPalette = {
    .dark = false,
    .accent = 0,
    .field_fill = 0xFFFFFFFF,
    .field_frame = 0xFF8A8A8A,
    .field_frame_hovered = 0xFF5C5C5C,
    .disabled_fill = 0xFFF2F2F2,
    .disabled_frame = 0xFFC6C6C6,
    .disabled_mark = 0xFFB0B0B0,
    .read_only_fill = 0xFFF7F7F7,
    .button_fill = 0xFFE8E8E8,
    .button_fill_hovered = 0xFFF0F0F0,
    .button_fill_pressed = 0xFFD2D2D2,
    .button_frame = 0xFFA8A8A8,
    .check_frame = 0xFF767676,
    .mark = 0xFFFFFFFF,
    .placeholder = 0xFF8C8C8C,
    .glyph = 0xFF505050,
    .gauge_track = 0xFFE6E6E6,
    .gauge_frame = 0xFFB4B4B4,
    .slider_track = 0xFFC4C4C4,
    .cancel_disc = 0xFF8A8A8A,
    .swatch_frame = 0xFF606060,
    .text = 0xFF000000,
};
constexpr ControlPalette kDarkPalette = {
    .dark = true,
    .accent = 0,
    .field_fill = 0xFF2B2B2B,
    .field_frame = 0xFF9A9A9A,
    .field_frame_hovered = 0xFFC8C8C8,
    .disabled_fill = 0xFF363636,
    .disabled_frame = 0xFF5A5A5A,
    .disabled_mark = 0xFF6E6E6E,
    .read_only_fill = 0xFF323232,
    .button_fill = 0xFF3C3C3C,
    .button_fill_hovered = 0xFF474747,
    .button_fill_pressed = 0xFF2E2E2E,
    .button_frame = 0xFF8A8A8A,
    .check_frame = 0xFFB4B4B4,
    .mark = 0xFFFFFFFF,
    .placeholder = 0xFF9C9C9C,
    .glyph = 0xFFDCDCDC,
    .gauge_track = 0xFF3C3C3C,
    .gauge_frame = 0xFF7A7A7A,
    .slider_track = 0xFF6A6A6A,
    .cancel_disc = 0xFFA0A0A0,
    .swatch_frame = 0xFFC0C0C0,
    .text = 0xFFF0F0F0,
};
// A meter's fill by value region: optimum, suboptimal, even less good.
constexpr uint32_t kMeterRegionColors[3] = {0xFF2E8B2E, 0xFFD4A017, 0xFFC42B1C};
// The desktop's own accent, used when the desktop answers none.
constexpr uint32_t kFallbackAccent = 0xFF0067C0;

bool IsCheckable(uint32_t appearance) {
  return appearance == kAppearanceCheckbox || appearance == kAppearanceRadio;
}
bool IsButton(uint32_t appearance) {
  return appearance == kAppearancePushButton || appearance == kAppearanceSquareButton ||
         appearance == kAppearanceButton || appearance == kAppearanceButtonBevel;
}
bool IsField(uint32_t appearance) {
  return appearance == kAppearanceTextfield || appearance == kAppearanceTextarea ||
         appearance == kAppearanceSearchfield;
}

gfx2d::Paint Fill(uint32_t color) {
  gfx2d::Paint paint;
  paint.SetColor(color);
  paint.SetAntiAlias(true);
  return paint;
}
gfx2d::Paint Stroke(uint32_t color, float width) {
  gfx2d::Paint paint = Fill(color);
  paint.SetStyle(gfx2d::Paint::Style::kStroke);
  paint.SetStrokeWidth(width);
  return paint;
}

// `rect` shrunk by `by` on every side (never below an empty rectangle at its centre).
gfx2d::Rect Inset(const gfx2d::Rect& rect, float by) {
  const float dx = std::min(by, rect.width() / 2);
  const float dy = std::min(by, rect.height() / 2);
  return gfx2d::Rect::MakeLTRB(rect.left + dx, rect.top + dy, rect.right - dx, rect.bottom - dy);
}

// The square a check box or radio button draws in: the largest centred in its box.
gfx2d::Rect CheckSquare(const gfx2d::IntRect& box) {
  const float side = static_cast<float>(std::min(box.width, box.height));
  const float x = box.x + (box.width - side) / 2;
  const float y = box.y + (box.height - side) / 2;
  return gfx2d::Rect::MakeXYWH(x, y, side, side);
}

void PaintFocusRing(const gfx2d::Rect& around, float radius, const ControlPalette& p,
                    gfx2d::Canvas* canvas) {
  const gfx2d::Rect ring = Inset(around, -NativeTheme::kFocusRingOutset + 0.5f);
  canvas->DrawRRect(gfx2d::RoundedRectangle::MakeRectXY(ring, radius + 2, radius + 2),
                    Stroke(p.accent, 1));
}

void PaintCheckbox(const ControlState& state, const gfx2d::IntRect& box, const ControlPalette& p,
                   gfx2d::Canvas* canvas) {
  const gfx2d::Rect square = CheckSquare(box);
  const float side = square.width();
  if (side <= 0) return;
  const float radius = std::min(2.0f, side / 4);
  const bool marked = state.checked || state.indeterminate;
  const uint32_t tone = state.disabled ? p.disabled_mark : p.accent;
  if (marked) {
    canvas->DrawRRect(gfx2d::RoundedRectangle::MakeRectXY(square, radius, radius), Fill(tone));
  } else {
    canvas->DrawRRect(gfx2d::RoundedRectangle::MakeRectXY(square, radius, radius),
                      Fill(state.disabled ? p.disabled_fill : p.field_fill));
    const uint32_t frame =
        state.disabled ? p.disabled_frame : (state.hovered ? p.field_frame_hovered : p.check_frame);
    canvas->DrawRRect(gfx2d::RoundedRectangle::MakeRectXY(Inset(square, 0.5f), radius, radius),
                      Stroke(frame, 1));
  }
  const float stroke = std::max(1.0f, side / 7);
  if (state.indeterminate) {
    const float y = square.top + side / 2;
    canvas->DrawLine(square.left + side * 0.25f, y, square.right - side * 0.25f, y,
                     Stroke(p.mark, stroke));
  } else if (state.checked) {
    gfx2d::Path mark;
    mark.MoveTo(square.left + side * 0.22f, square.top + side * 0.52f);
    mark.LineTo(square.left + side * 0.42f, square.top + side * 0.72f);
    mark.LineTo(square.left + side * 0.78f, square.top + side * 0.30f);
    canvas->DrawPath(mark, Stroke(p.mark, stroke));
  }
  if (state.focused) PaintFocusRing(square, radius, p, canvas);
}

void PaintRadio(const ControlState& state, const gfx2d::IntRect& box, const ControlPalette& p,
                gfx2d::Canvas* canvas) {
  const gfx2d::Rect square = CheckSquare(box);
  const float side = square.width();
  if (side <= 0) return;
  const float cx = square.CenterX();
  const float cy = square.CenterY();
  const float r = side / 2;
  const uint32_t tone = state.disabled ? p.disabled_mark : p.accent;
  if (state.checked) {
    canvas->DrawCircle(cx, cy, r, Fill(tone));
    canvas->DrawCircle(cx, cy, r * 0.4f, Fill(p.mark));
  } else {
    canvas->DrawCircle(cx, cy, r, Fill(state.disabled ? p.disabled_fill : p.field_fill));
    const uint32_t frame =
        state.disabled ? p.disabled_frame : (state.hovered ? p.field_frame_hovered : p.check_frame);
    canvas->DrawCircle(cx, cy, std::max(0.0f, r - 0.5f), Stroke(frame, 1));
  }
  if (state.focused) PaintFocusRing(square, r, p, canvas);
}

void PaintButton(const ControlState& state, const gfx2d::IntRect& box, const ControlPalette& p,
                 gfx2d::Canvas* canvas) {
  const gfx2d::Rect rect = box.ToRect();
  const float radius = std::min(3.0f, std::min(rect.width(), rect.height()) / 2);
  uint32_t fill = p.button_fill;
  if (state.disabled) {
    fill = p.disabled_fill;
  } else if (state.pressed) {
    fill = p.button_fill_pressed;
  } else if (state.hovered) {
    fill = p.button_fill_hovered;
  }
  canvas->DrawRRect(gfx2d::RoundedRectangle::MakeRectXY(rect, radius, radius), Fill(fill));
  // The default button of a form wears the accent colour on its frame.
  const bool marked_default = state.default_button && !state.disabled;
  uint32_t frame = state.disabled ? p.disabled_frame : p.button_frame;
  if (marked_default) frame = p.accent;
  canvas->DrawRRect(gfx2d::RoundedRectangle::MakeRectXY(Inset(rect, 0.5f), radius, radius),
                    Stroke(frame, 1));
  if (marked_default && rect.width() > 4 && rect.height() > 4) {
    canvas->DrawRRect(
        gfx2d::RoundedRectangle::MakeRectXY(Inset(rect, 1.5f), std::max(0.0f, radius - 1),
                                            std::max(0.0f, radius - 1)),
        Stroke(p.accent, 1));
  }
  if (state.swatch != 0) {
    // A colour input: its colour fills the button's face, inside a thin dark frame.
    const gfx2d::Rect face = Inset(rect, std::min(5.0f, std::min(rect.width(), rect.height()) / 4));
    if (!face.IsEmpty()) {
      // Disabled, the colour shows at half strength over the button's grey.
      const uint32_t alpha = state.disabled ? 0x80000000u : 0xFF000000u;
      canvas->DrawRect(face, Fill(alpha | (state.swatch & 0xFFFFFF)));
      canvas->DrawRect(Inset(face, 0.5f),
                       Stroke(state.disabled ? p.disabled_frame : p.swatch_frame, 1));
    }
  }
  if (state.focused && !state.disabled) PaintFocusRing(rect, radius, p, canvas);
}

// The placeholder of an empty field: one line at the content box's start, centred on a single
// line field's height and at the top of a text area.
void PaintPlaceholder(uint32_t appearance, const ControlState& state, const ComputedStyle& style,
                      const gfx2d::IntRect& box, const ControlPalette& p, gfx2d::Canvas* canvas) {
  if (!state.empty || state.placeholder.empty()) return;
  std::shared_ptr<const Font> font = FontForStyle(style);
  if (font == nullptr) return;
  base::RefPtr<gfx2d::Typeface> face = gfx2d::Typeface::MakeFromFace(font->shared_face());
  if (face == nullptr) return;
  // Note: one line of at most a few hundred characters is shaped; the rest could never show.
  constexpr size_t kMaxShownUnits = 512;
  const std::u16string_view text = std::u16string_view(state.placeholder).substr(0, kMaxShownUnits);
  ShapedText shaped = ShapedText::Shape(*font, text);
  const EdgeSet& edges = style.box().edges;
  const auto fixed = [](const Length& length) { return length.IsFixed() ? length.Value() : 0; };
  const float left =
      box.x + edges.edges[kLeftSide].UsedWidth() + fixed(style.box().paddings[kLeftSide]);
  const float top =
      box.y + edges.edges[kTopSide].UsedWidth() + fixed(style.box().paddings[kTopSide]);
  const float bottom = box.y + box.height - edges.edges[kBottomSide].UsedWidth() -
                       fixed(style.box().paddings[kBottomSide]);
  const FontMetrics& metrics = font->metrics();
  float baseline = top + metrics.ascent;
  if (appearance != kAppearanceTextarea) {
    baseline = top + std::max(0.0f, (bottom - top - metrics.Height()) / 2) + metrics.ascent;
  }
  gfx2d::TextBlob::Run run;
  run.font = GlyphRunFont(*font, face);
  int64_t pen = 0;
  for (const ShapedGlyph& glyph : shaped.glyphs()) {
    run.glyphs.push_back(glyph.glyph);
    run.positions.push_back({left + static_cast<float>(pen + glyph.x_offset) / 64.0f,
                             baseline + static_cast<float>(glyph.y_offset) / 64.0f});
    pen += glyph.x_advance;
  }
  if (run.glyphs.empty()) return;
  std::vector<gfx2d::TextBlob::Run> runs;
  runs.push_back(std::move(run));
  base::RefPtr<gfx2d::TextBlob> blob = gfx2d::TextBlob::Make(std::move(runs));
  if (blob == nullptr) return;
  canvas->Save();
  canvas->ClipRect(Inset(box.ToRect(), NativeTheme::kFieldBorder));
  canvas->DrawTextBlob(blob.get(), 0, 0, Fill(p.placeholder));
  canvas->Restore();
}

// The room a field keeps inside its right border for a button `width` CSS pixels wide, as tall
// as the room inside its top and bottom borders; empty when the field is too small for it.
gfx2d::Rect ButtonRoomAtEnd(const ComputedStyle& style, const gfx2d::Rect& box, float width) {
  const EdgeSet& edges = style.box().edges;
  const float zoom = std::clamp(style.EffectiveZoom(), 0.0f, 1.0e4f);
  const float right = box.right - edges.edges[kRightSide].UsedWidth();
  const float top = box.top + edges.edges[kTopSide].UsedWidth();
  const float bottom = box.bottom - edges.edges[kBottomSide].UsedWidth();
  const float left = right - width * zoom;
  if (!(left >= box.left) || !(bottom - top >= 6) || !(right - left >= 6)) return gfx2d::Rect();
  return gfx2d::Rect::MakeLTRB(left, top, right, bottom);
}

// Two small buttons stacked at a number field's end, each with its arrow; the one under the
// pointer lighter, the pressed one (the pointer held on it) darker.
void PaintSpinButtons(const ControlState& state, const ComputedStyle& style,
                      const gfx2d::IntRect& box, const ControlPalette& p, gfx2d::Canvas* canvas) {
  const gfx2d::Rect room = NativeTheme::Get().SpinButtonsRect(style, box.ToRect());
  if (room.IsEmpty()) return;
  const float middle = room.top + room.height() / 2;
  canvas->DrawRect(room, Fill(state.disabled ? p.disabled_fill : p.button_fill));
  // Each half shows its own hover and press (a press over a hover).
  for (const int32_t part : {1, -1}) {
    if (state.disabled) break;
    uint32_t fill = 0;
    if (state.spin_pressed == part) {
      fill = p.button_fill_pressed;
    } else if (state.spin_hovered == part) {
      fill = p.button_fill_hovered;
    } else {
      continue;
    }
    canvas->DrawRect(part > 0 ? gfx2d::Rect::MakeLTRB(room.left, room.top, room.right, middle)
                              : gfx2d::Rect::MakeLTRB(room.left, middle, room.right, room.bottom),
                     Fill(fill));
  }
  const uint32_t line = state.disabled ? p.disabled_frame : p.button_frame;
  canvas->DrawLine(room.left + 0.5f, room.top, room.left + 0.5f, room.bottom, Stroke(line, 1));
  canvas->DrawLine(room.left, std::floor(middle) + 0.5f, room.right, std::floor(middle) + 0.5f,
                   Stroke(line, 1));
  const uint32_t glyph = state.disabled ? p.disabled_mark : p.glyph;
  const float cx = room.CenterX() + 0.5f;
  const float half = std::min(3.5f, std::min(room.width(), room.height() / 2) / 3);
  for (const float sign : {-1.0f, 1.0f}) {
    const float cy =
        sign < 0 ? room.top + (middle - room.top) / 2 : middle + (room.bottom - middle) / 2;
    gfx2d::Path arrow;
    arrow.MoveTo(cx - half, cy - sign * half / 2);
    arrow.LineTo(cx + half, cy - sign * half / 2);
    arrow.LineTo(cx, cy + sign * half / 2);
    arrow.Close();
    canvas->DrawPath(arrow, Fill(glyph));
  }
}

// A search field's cancel button: a grey disc with a white cross, centred in the room at its end.
void PaintCancelButton(const ControlState& state, const ComputedStyle& style,
                       const gfx2d::IntRect& box, const ControlPalette& p, gfx2d::Canvas* canvas) {
  const gfx2d::Rect room = ButtonRoomAtEnd(style, box.ToRect(), NativeTheme::kCancelButtonWidth);
  if (room.IsEmpty()) return;
  const float r = std::min(5.5f, std::min(room.width(), room.height()) / 2 - 1);
  if (r < 2) return;
  const float cx = room.CenterX();
  const float cy = room.CenterY();
  canvas->DrawCircle(cx, cy, r, Fill(state.disabled ? p.disabled_mark : p.cancel_disc));
  const float arm = r * 0.45f;
  const gfx2d::Paint cross = Stroke(p.mark, 1.25f);
  canvas->DrawLine(cx - arm, cy - arm, cx + arm, cy + arm, cross);
  canvas->DrawLine(cx - arm, cy + arm, cx + arm, cy - arm, cross);
}

// A field: white (grey when disabled, off-white when read-only) inside a one-pixel grey frame;
// focused, the frame is the accent colour two pixels wide.
void PaintField(uint32_t appearance, const ControlState& state, const ComputedStyle& style,
                const gfx2d::IntRect& box, const ControlPalette& p, bool draw_box,
                gfx2d::Canvas* canvas) {
  const gfx2d::Rect rect = box.ToRect();
  if (draw_box) {
    uint32_t fill = p.field_fill;
    if (state.disabled) {
      fill = p.disabled_fill;
    } else if (state.read_only) {
      fill = p.read_only_fill;
    }
    canvas->DrawRect(rect, Fill(fill));
    const bool focused = state.focused && !state.disabled;
    uint32_t frame = state.hovered ? p.field_frame_hovered : p.field_frame;
    if (state.disabled) frame = p.disabled_frame;
    if (focused) frame = p.accent;
    const float width = focused ? 2.0f : 1.0f;
    canvas->DrawRect(Inset(rect, width / 2), Stroke(frame, width));
  }
  PaintPlaceholder(appearance, state, style, box, p, canvas);
  if (state.spin_buttons) PaintSpinButtons(state, style, box, p, canvas);
  if (state.cancel_button && appearance == kAppearanceSearchfield) {
    PaintCancelButton(state, style, box, p, canvas);
  }
}

// A menu list: a field box with a chevron centred in the space its right padding keeps.
void PaintMenuList(const ControlState& state, const ComputedStyle& style, const gfx2d::IntRect& box,
                   const ControlPalette& p, bool draw_box, gfx2d::Canvas* canvas) {
  if (draw_box) PaintField(kAppearanceMenulist, state, style, box, p, true, canvas);
  const float border = style.box().edges.edges[kRightSide].UsedWidth();
  const float room = std::min<float>(NativeTheme::kMenuListArrowRoom, box.width / 2.0f);
  if (room < 6) return;
  const float cx = box.x + box.width - border - room / 2;
  const float cy = box.y + box.height / 2.0f;
  const float half = std::min(4.0f, box.height / 4.0f);
  gfx2d::Path arrow;
  arrow.MoveTo(cx - half, cy - half / 2);
  arrow.LineTo(cx, cy + half / 2);
  arrow.LineTo(cx + half, cy - half / 2);
  canvas->DrawPath(arrow, Stroke(state.disabled ? p.disabled_mark : p.glyph, 1.5f));
}

// The radius of a horizontal range's thumb in `rect`; its centre travels a radius inside the ends.
float SliderThumbRadius(const gfx2d::Rect& rect) {
  return std::min(8.0f, std::min(rect.width(), rect.height()) / 2);
}

// How a range runs: along x from the left, along y from the top (a range in a vertical writing
// mode) or along y from the bottom (`slider-vertical`).
enum class SliderAxis { kLeftToRight, kTopToBottom, kBottomToTop };

SliderAxis SliderAxisOf(uint32_t appearance, const ComputedStyle& style) {
  if (appearance == kAppearanceSliderVertical) return SliderAxis::kBottomToTop;
  if (!style.IsHorizontalWritingMode()) return SliderAxis::kTopToBottom;
  return SliderAxis::kLeftToRight;
}

// Where the thumb's centre lies for `fraction` (NaN taken as 0, clamped), along the axis.
float SliderThumbAt(const gfx2d::Rect& rect, SliderAxis axis, float radius, double fraction) {
  fraction = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
  const bool vertical = axis != SliderAxis::kLeftToRight;
  const float start = (vertical ? rect.top : rect.left) + radius;
  const float end = (vertical ? rect.bottom : rect.right) - radius;
  const float travel = static_cast<float>(fraction) * std::max(0.0f, end - start);
  return axis == SliderAxis::kBottomToTop ? end - travel : start + travel;
}

// A range: a thin track, accent from its minimum's end up to the thumb, and a round thumb at the
// value's place (its centre kept a radius inside each end).
void PaintSlider(const ControlState& state, const gfx2d::IntRect& box, SliderAxis axis,
                 const ControlPalette& p, gfx2d::Canvas* canvas) {
  const gfx2d::Rect rect = box.ToRect();
  const float radius = SliderThumbRadius(rect);
  if (radius <= 0) return;
  const bool vertical = axis != SliderAxis::kLeftToRight;
  const float thumb = SliderThumbAt(rect, axis, radius, state.fraction);
  const float track = std::min(4.0f, vertical ? rect.width() : rect.height());
  const uint32_t tone = state.disabled ? p.disabled_mark : p.accent;
  const float cx = vertical ? rect.CenterX() : thumb;
  const float cy = vertical ? thumb : rect.CenterY();
  const gfx2d::Rect whole =
      vertical ? gfx2d::Rect::MakeLTRB(cx - track / 2, rect.top, cx + track / 2, rect.bottom)
               : gfx2d::Rect::MakeLTRB(rect.left, cy - track / 2, rect.right, cy + track / 2);
  canvas->DrawRRect(gfx2d::RoundedRectangle::MakeRectXY(whole, track / 2, track / 2),
                    Fill(state.disabled ? p.disabled_frame : p.slider_track));
  gfx2d::Rect filled = gfx2d::Rect::MakeLTRB(rect.left, whole.top, thumb, whole.bottom);
  if (axis == SliderAxis::kTopToBottom) {
    filled = gfx2d::Rect::MakeLTRB(whole.left, rect.top, whole.right, thumb);
  } else if (axis == SliderAxis::kBottomToTop) {
    filled = gfx2d::Rect::MakeLTRB(whole.left, thumb, whole.right, rect.bottom);
  }
  if (!filled.IsEmpty()) {
    canvas->DrawRRect(gfx2d::RoundedRectangle::MakeRectXY(filled, track / 2, track / 2),
                      Fill(tone));
  }
  canvas->DrawCircle(cx, cy, radius, Fill(tone));
  canvas->DrawCircle(cx, cy, radius * 0.45f, Fill(p.mark));
  if (state.focused && !state.disabled) {
    canvas->DrawCircle(cx, cy, radius + NativeTheme::kFocusRingOutset - 0.5f,
                       Stroke(p.accent, 1));
  }
}

// A progress bar or meter: a light rounded track in a thin frame, filled from its start to the
// value's place. An indeterminate progress bar (negative fraction) shows a fixed stripe across its
// middle third instead.
void PaintGauge(uint32_t appearance, const ControlState& state, const gfx2d::IntRect& box,
                const ControlPalette& p, gfx2d::Canvas* canvas) {
  const gfx2d::Rect rect = box.ToRect();
  const float radius = std::min(3.0f, std::min(rect.width(), rect.height()) / 2);
  canvas->DrawRRect(gfx2d::RoundedRectangle::MakeRectXY(rect, radius, radius), Fill(p.gauge_track));
  uint32_t fill = p.accent;
  if (appearance == kAppearanceMeter) {
    fill = kMeterRegionColors[std::clamp(state.gauge_region, 0, 2)];
  }
  float from = rect.left;
  float to = rect.left;
  if (appearance == kAppearanceProgressBar && state.fraction < 0) {
    from = rect.left + rect.width() / 3;
    to = rect.right - rect.width() / 3;
  } else {
    const double fraction = std::isnan(state.fraction) ? 0 : std::clamp(state.fraction, 0.0, 1.0);
    to = rect.left + static_cast<float>(fraction) * rect.width();
  }
  if (to > from) {
    canvas->Save();
    canvas->ClipRect(gfx2d::Rect::MakeLTRB(from, rect.top, to, rect.bottom));
    canvas->DrawRRect(gfx2d::RoundedRectangle::MakeRectXY(rect, radius, radius), Fill(fill));
    canvas->Restore();
  }
  canvas->DrawRRect(gfx2d::RoundedRectangle::MakeRectXY(Inset(rect, 0.5f), radius, radius),
                    Stroke(p.gauge_frame, 1));
}

// A desktop system colour (0x00BBGGRR) as an opaque 0xAARRGGBB.
uint32_t SystemColor(int index) {
  const win::COLORREF c = win::GetSysColor(index);
  return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// `color` moved towards black by `amount` (0 to 255) on each channel.
uint32_t Darker(uint32_t color, uint32_t amount) {
  uint32_t out = color & 0xFF000000u;
  for (const int shift : {16, 8, 0}) {
    const uint32_t channel = color >> shift & 0xFF;
    out |= (channel > amount ? channel - amount : 0) << shift;
  }
  return out;
}

// A triangle pointing along the scrollbar, backwards or forwards, centred in `button`: rows (or
// columns) of whole pixels 1, 3, 5 ... wide from its tip, so it stays crisp and a list of the
// view's drawing can still be played in bands.
void PaintScrollbarArrow(const gfx2d::IntRect& button, bool vertical, bool forward, uint32_t color,
                         gfx2d::Canvas* canvas) {
  const int32_t side = std::min(button.width, button.height);
  const int32_t rows = (side + 2) / 4;
  if (rows < 2) return;
  const gfx2d::Paint paint = Fill(color);
  const int32_t centre_across =
      vertical ? button.x + (button.width - 1) / 2 : button.y + (button.height - 1) / 2;
  const int32_t first_along =
      vertical ? button.y + (button.height - rows) / 2 : button.x + (button.width - rows) / 2;
  for (int32_t row = 0; row < rows; ++row) {
    // The tip is the row nearest the end the arrow points to.
    const int32_t from_tip = forward ? rows - 1 - row : row;
    const int32_t along = first_along + row;
    const int32_t start = centre_across - from_tip;
    const int32_t span = 2 * from_tip + 1;
    const gfx2d::IntRect piece =
        vertical ? gfx2d::IntRect{start, along, span, 1} : gfx2d::IntRect{along, start, 1, span};
    canvas->DrawRect(piece.ToRect(), paint);
  }
}

}  // namespace

void SetControlStateSource(ControlStateSource source) { g_control_state_source = source; }
ControlStateSource GetControlStateSource() { return g_control_state_source; }

NativeTheme& NativeTheme::Get() {
  static NativeTheme* const theme = new NativeTheme();
  return *theme;
}

void NativeTheme::AdjustStyle(ComputedStyle* style, bool author_border) const {
  const uint32_t appearance = ThemeAppearanceOf(*style);
  const float zoom = std::clamp(style->EffectiveZoom(), 0.0f, 1.0e4f);
  const auto size_to = [&](float width, float height) {
    const SizeData& size = style->size();
    if (size.width.IsAuto()) style->MutableSize()->width = Length::Fixed(width * zoom);
    if (size.height.IsAuto()) style->MutableSize()->height = Length::Fixed(height * zoom);
  };
  if (IsCheckable(appearance)) size_to(kCheckboxSize, kCheckboxSize);
  if (appearance == kAppearanceSliderHorizontal || appearance == kAppearanceSliderVertical) {
    if (SliderAxisOf(appearance, *style) == SliderAxis::kLeftToRight) {
      size_to(kRangeWidth, kRangeHeight);
    } else {
      size_to(kRangeHeight, kRangeWidth);
    }
  }
  // A field without a width of its own is wide enough for a short line of text.
  if (appearance == kAppearanceTextfield || appearance == kAppearanceSearchfield) {
    if (style->size().width.IsAuto()) {
      style->MutableSize()->width = Length::Fixed(kFieldWidth * zoom);
    }
  }
  // A text area's box sizes itself from its rows and cols.
  // A dark control keeps its text readable: the initial black becomes the palette's light text.
  if (appearance != kAppearanceNone && style->PrefersDarkColorScheme() &&
      style->font().color == kLightPalette.text) {
    style->MutableFont()->color = kDarkPalette.text;
  }
  if (author_border) return;
  int32_t border = 0;
  if (IsField(appearance)) border = kFieldBorder;
  if (IsButton(appearance)) border = kButtonBorder;
  if (appearance == kAppearanceMenulist || appearance == kAppearanceListbox) border = 1;
  if (border == 0) return;
  // The border keeps its widths for layout; the theme paints over it.
  const uint32_t units = static_cast<uint32_t>(std::lround(border * zoom * 64));
  const EdgeSet& edges = style->box().edges;
  bool same = true;
  for (const EdgeRecord& edge : edges.edges) {
    same = same && edge.WidthUnits() == units && edge.UsedWidth() > 0;
  }
  if (same) return;
  BoxData* box = style->MutableBox();
  for (EdgeRecord& edge : box->edges.edges) {
    edge.SetWidthUnits(units);
    if (edge.UsedWidth() == 0) edge.SetLineStyle(kEdgeStyleSolid);
  }
}

gfx2d::IntRect NativeTheme::InflateRect(uint32_t appearance,
                                        const gfx2d::IntRect& border_box) const {
  if (border_box.IsEmpty() || !(IsCheckable(appearance) || IsButton(appearance) ||
                                appearance == kAppearanceSliderHorizontal ||
                                appearance == kAppearanceSliderVertical)) {
    return border_box;
  }
  const int32_t out = kFocusRingOutset;
  // Saturating: the ring of a box at the edge of the coordinate range stays inside it.
  const auto grow = [](int32_t v, int32_t by) {
    const int64_t r = int64_t{v} + by;
    return static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN / 2, INT32_MAX / 2));
  };
  const int32_t x = grow(border_box.x, -out);
  const int32_t y = grow(border_box.y, -out);
  return {x, y, grow(border_box.width, 2 * out), grow(border_box.height, 2 * out)};
}

int32_t NativeTheme::ControlBaseline(uint32_t appearance, int32_t border_box_height) const {
  if (!IsCheckable(appearance)) return -1;
  // The box's bottom sits a little below the text's baseline, as a letter's descent would.
  const int32_t height = std::max(0, border_box_height);
  return height - std::min(height / 5, 3);
}

bool NativeTheme::ShowsHover(uint32_t appearance) const {
  return IsCheckable(appearance) || IsButton(appearance) || IsField(appearance) ||
         appearance == kAppearanceMenulist || appearance == kAppearanceSliderHorizontal ||
         appearance == kAppearanceSliderVertical;
}

bool NativeTheme::Draws(uint32_t appearance) const {
  return IsCheckable(appearance) || IsButton(appearance) || IsField(appearance) ||
         appearance == kAppearanceMenulist || appearance == kAppearanceListbox ||
         appearance == kAppearanceSliderHorizontal || appearance == kAppearanceSliderVertical ||
         appearance == kAppearanceMeter ||
         appearance == kAppearanceProgressBar;
}

gfx2d::Rect NativeTheme::SpinButtonsRect(const ComputedStyle& style,
                                         const gfx2d::Rect& border_box) const {
  return ButtonRoomAtEnd(style, border_box, kSpinButtonWidth);
}

double NativeTheme::SliderFractionAt(const gfx2d::Rect& border_box, float x) const {
  const float radius = SliderThumbRadius(border_box);
  if (!(radius > 0) || std::isnan(x)) return NAN;
  const double travel = static_cast<double>(border_box.width()) - 2.0 * radius;
  if (!(travel > 0)) return 0;
  return std::clamp((x - (border_box.left + radius)) / travel, 0.0, 1.0);
}

double NativeTheme::SliderFractionAt(const ComputedStyle& style, const gfx2d::Rect& border_box,
                                     float x, float y) const {
  const SliderAxis axis = SliderAxisOf(ThemeAppearanceOf(style), style);
  if (axis == SliderAxis::kLeftToRight) return SliderFractionAt(border_box, x);
  const float radius = SliderThumbRadius(border_box);
  if (!(radius > 0) || std::isnan(y)) return NAN;
  const double travel = static_cast<double>(border_box.height()) - 2.0 * radius;
  if (!(travel > 0)) return 0;
  const double from_top = std::clamp((y - (border_box.top + radius)) / travel, 0.0, 1.0);
  return axis == SliderAxis::kBottomToTop ? 1.0 - from_top : from_top;
}

int32_t NativeTheme::SpinButtonAt(const ComputedStyle& style, const gfx2d::Rect& border_box,
                                  float x, float y) const {
  const gfx2d::Rect room = SpinButtonsRect(style, border_box);
  if (room.IsEmpty() || !(x >= room.left && x < room.right && y >= room.top && y < room.bottom)) {
    return 0;
  }
  return y < room.top + room.height() / 2 ? 1 : -1;
}

bool NativeTheme::CancelButtonAt(const ComputedStyle& style, const gfx2d::Rect& border_box, float x,
                                 float y) const {
  const gfx2d::Rect room = ButtonRoomAtEnd(style, border_box, kCancelButtonWidth);
  return !room.IsEmpty() && x >= room.left && x < room.right && y >= room.top && y < room.bottom;
}

ScrollbarParts NativeTheme::ScrollbarLayout(const ScrollbarState& state, int32_t width,
                                            int32_t height) const {
  ScrollbarParts parts;
  width = std::max(0, width);
  height = std::max(0, height);
  const bool vertical = state.vertical;
  const int32_t length = vertical ? height : width;
  const int32_t across = vertical ? width : height;
  if (length <= 0 || across <= 0) return parts;
  // Each arrow button is a square of the thickness, or half the bar when it is shorter.
  const int32_t button = std::min(across, length / 2);
  const int32_t track_length = length - 2 * button;
  // A rectangle `from` `size` pixels along the bar, across its whole thickness.
  const auto along = [&](int32_t from, int32_t size) -> gfx2d::IntRect {
    if (vertical) return {0, from, width, size};
    return {from, 0, size, height};
  };
  parts.back_button = along(0, button);
  parts.forward_button = along(length - button, button);
  parts.track = along(button, track_length);
  const int64_t visible = std::max(state.visible_size, 0);
  const int64_t total = state.total_size;
  if (!state.enabled || total <= visible || total <= 0 || track_length < kScrollbarMinThumbLength) {
    return parts;
  }
  const int32_t thumb_length =
      std::clamp(static_cast<int32_t>(static_cast<double>(track_length) * visible / total),
                 kScrollbarMinThumbLength, track_length);
  const double range = static_cast<double>(total - visible);
  const double position = std::isnan(state.position) ? 0 : state.position;
  const double at = std::clamp(position / range, 0.0, 1.0);
  const int32_t start = static_cast<int32_t>((track_length - thumb_length) * at);
  parts.thumb = along(button + start, thumb_length);
  return parts;
}

ThemeScrollbarPart NativeTheme::ScrollbarPartAt(const ScrollbarState& state, int32_t width,
                                                int32_t height, int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return ThemeScrollbarPart::kNone;
  const ScrollbarParts parts = ScrollbarLayout(state, width, height);
  const int32_t at = state.vertical ? y : x;
  const auto start = [&](const gfx2d::IntRect& r) { return state.vertical ? r.y : r.x; };
  const auto end = [&](const gfx2d::IntRect& r) {
    return static_cast<int32_t>(state.vertical ? r.bottom() : r.right());
  };
  if (!parts.back_button.IsEmpty() && at < end(parts.back_button)) {
    return ThemeScrollbarPart::kBackButton;
  }
  if (!parts.forward_button.IsEmpty() && at >= start(parts.forward_button)) {
    return ThemeScrollbarPart::kForwardButton;
  }
  // Without a thumb the track has nothing to page towards.
  if (parts.thumb.IsEmpty()) return ThemeScrollbarPart::kNone;
  if (at < start(parts.thumb)) return ThemeScrollbarPart::kBackTrack;
  if (at >= end(parts.thumb)) return ThemeScrollbarPart::kForwardTrack;
  return ThemeScrollbarPart::kThumb;
}

void NativeTheme::PaintScrollbar(const ScrollbarState& state, const gfx2d::IntRect& frame,
                                 gfx2d::Canvas* canvas) const {
  if (frame.IsEmpty()) return;
  const ScrollbarParts parts = ScrollbarLayout(state, frame.width, frame.height);
  const auto placed = [&](const gfx2d::IntRect& r) -> gfx2d::IntRect {
    return {frame.x + r.x, frame.y + r.y, r.width, r.height};
  };
  const uint32_t face = SystemColor(win::kColorBtnFace);
  canvas->DrawRect(frame.ToRect(), Fill(face));
  // The arrows work whenever there is something to scroll, even on a bar too short for a thumb.
  const bool active = state.enabled && state.total_size > std::max(state.visible_size, 0);
  const uint32_t glyph = active ? SystemColor(win::kColorGrayText) : Darker(face, 0x30);
  for (const bool forward : {false, true}) {
    const gfx2d::IntRect button = placed(forward ? parts.forward_button : parts.back_button);
    if (button.IsEmpty()) continue;
    const ThemeScrollbarPart part =
        forward ? ThemeScrollbarPart::kForwardButton : ThemeScrollbarPart::kBackButton;
    if (active && state.pressed == part) {
      canvas->DrawRect(button.ToRect(), Fill(Darker(face, 0x40)));
    } else if (active && state.hovered == part) {
      canvas->DrawRect(button.ToRect(), Fill(Darker(face, 0x20)));
    }
    PaintScrollbarArrow(button, state.vertical, forward, glyph, canvas);
  }
  if (parts.thumb.IsEmpty()) return;
  // The thumb is a flat band a few pixels inside the track's thickness.
  gfx2d::Rect thumb = placed(parts.thumb).ToRect();
  const float across = state.vertical ? thumb.width() : thumb.height();
  const float inset = std::floor(across / 5);
  thumb = state.vertical ? gfx2d::Rect::MakeLTRB(thumb.left + inset, thumb.top + 1,
                                                 thumb.right - inset, thumb.bottom - 1)
                         : gfx2d::Rect::MakeLTRB(thumb.left + 1, thumb.top + inset, thumb.right - 1,
                                                 thumb.bottom - inset);
  if (thumb.IsEmpty()) return;
  uint32_t color = Darker(face, 0x38);
  if (state.pressed == ThemeScrollbarPart::kThumb) {
    color = AccentColor();
  } else if (state.hovered == ThemeScrollbarPart::kThumb) {
    color = Darker(face, 0x60);
  }
  canvas->DrawRect(thumb, Fill(color));
}

void NativeTheme::PaintScrollCorner(const gfx2d::IntRect& corner, gfx2d::Canvas* canvas) const {
  if (corner.IsEmpty()) return;
  canvas->DrawRect(corner.ToRect(), Fill(SystemColor(win::kColorBtnFace)));
}

ControlPalette NativeTheme::PaletteFor(const ComputedStyle& style) const {
  ControlPalette palette = style.PrefersDarkColorScheme() ? kDarkPalette : kLightPalette;
  if (!style.GetAccentColor(&palette.accent)) palette.accent = AccentColor();
  return palette;
}

uint32_t NativeTheme::AccentColor() const {
  if (accent_override_ != 0) return accent_override_;
  win::DWORD color = 0;
  win::BOOL opaque = 0;
  if (win::DwmGetColorizationColor(&color, &opaque) != 0 || color == 0) return kFallbackAccent;
  return 0xFF000000u | (color & 0xFFFFFF);
}

bool NativeTheme::Paint(uint32_t appearance, const ControlState& state, const ComputedStyle& style,
                        const gfx2d::IntRect& border_box, gfx2d::Canvas* canvas) const {
  if (!Draws(appearance)) return false;
  if (border_box.IsEmpty()) return true;
  const ControlPalette p = PaletteFor(style);
  // A box the author gave a background or border of their own keeps it: CSS has drawn it, the
  // theme adds only what lies inside.
  const bool draw_box = !ThemeAuthorStyledBox(style);
  if (IsCheckable(appearance)) {
    if (appearance == kAppearanceCheckbox) {
      PaintCheckbox(state, border_box, p, canvas);
    } else {
      PaintRadio(state, border_box, p, canvas);
    }
    return true;
  }
  if (IsButton(appearance)) {
    if (draw_box) PaintButton(state, border_box, p, canvas);
    return true;
  }
  if (IsField(appearance) || appearance == kAppearanceListbox) {
    PaintField(appearance, state, style, border_box, p, draw_box, canvas);
    return true;
  }
  if (appearance == kAppearanceMenulist) {
    PaintMenuList(state, style, border_box, p, draw_box, canvas);
    return true;
  }
  if (appearance == kAppearanceSliderHorizontal || appearance == kAppearanceSliderVertical) {
    PaintSlider(state, border_box, SliderAxisOf(appearance, style), p, canvas);
    return true;
  }
  if (appearance == kAppearanceMeter || appearance == kAppearanceProgressBar) {
    if (draw_box) PaintGauge(appearance, state, border_box, p, canvas);
    return true;
  }
  return false;
}

}  // namespace runtime_base
