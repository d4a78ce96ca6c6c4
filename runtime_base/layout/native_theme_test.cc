#include "runtime_base/layout/native_theme.h"

#include <math.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "gfx2d/bitmap.h"
#include "gfx2d/raster_canvas.h"
#include "gtest/gtest.h"

namespace runtime_base {
namespace {

constexpr uint32_t kAccent = 0xFF1060A0;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// A style of `appearance` (the bits the cascade keeps), released with the fixture.
class NativeThemeTest : public ::testing::Test {
 protected:
  void SetUp() override { NativeTheme::Get().SetAccentColor(kAccent); }
  void TearDown() override {
    NativeTheme::Get().SetAccentColor(0);
    for (ComputedStyle* style : styles_) ComputedStyle::Release(style);
  }

  ComputedStyle* StyleOf(uint32_t appearance) {
    ComputedStyle* style = ComputedStyle::Create();
    auto* extra = style->MutableExtra();
    extra->bits_a = (extra->bits_a & ~(0x3Fu << 11)) | (appearance << 11);
    styles_.push_back(style);
    return style;
  }

  std::vector<ComputedStyle*> styles_;
};

TEST_F(NativeThemeTest, AdjustmentGivesDefaultSizesAndBordersThatAuthorsOverride) {
  // Check boxes and radio buttons are 13px squares (at the zoom), fields take the theme's border
  // widths unless the author set a border; a given width stays, and no appearance is left alone.
  struct Case {
    const char* name;
    uint32_t appearance;
    float zoom;
    bool author_border;
    const char* given_width;  // null: auto
    float width;              // -1: still auto
    float height;             // -1: still auto
    float border;             // the top border's used width
  } cases[] = {
      {"check box", kAppearanceCheckbox, 1, false, nullptr, 13, 13, 0},
      {"radio at zoom 2", kAppearanceRadio, 2, false, nullptr, 26, 26, 0},
      {"check box with a width", kAppearanceCheckbox, 1, false, "30", 30, 13, 0},
      {"text field", kAppearanceTextfield, 1, false, nullptr, 140, -1, 2},
      {"text field with the author's border", kAppearanceTextfield, 1, true, nullptr, 140, -1, 0},
      {"button", kAppearancePushButton, 1, false, nullptr, -1, -1, 2},
      {"range", kAppearanceSliderHorizontal, 1, false, nullptr, 129, 16, 0},
      {"none", kAppearanceNone, 1, false, nullptr, -1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComputedStyle* style = StyleOf(c.appearance);
    style->MutableInheritedExtra()->effective_zoom = c.zoom;
    if (c.given_width != nullptr)
      style->MutableSize()->width = Length::Fixed(std::stof(c.given_width));
    NativeTheme::Get().AdjustStyle(style, c.author_border);
    const Length& width = style->size().width;
    const Length& height = style->size().height;
    EXPECT_EQ(width.IsAuto() ? -1 : width.Value(), c.width);
    EXPECT_EQ(height.IsAuto() ? -1 : height.Value(), c.height);
    EXPECT_EQ(style->box().edges.edges[kTopSide].UsedWidth(), c.border);
  }
}

TEST_F(NativeThemeTest, QueriesFollowThePaintedMetrics) {
  const NativeTheme& theme = NativeTheme::Get();
  // The focus ring of a check box lies 2px outside it; a field's stays inside.
  EXPECT_EQ(theme.InflateRect(kAppearanceCheckbox, {10, 10, 13, 13}),
            (gfx2d::IntRect{8, 8, 17, 17}));
  EXPECT_EQ(theme.InflateRect(kAppearanceTextfield, {10, 10, 100, 20}),
            (gfx2d::IntRect{10, 10, 100, 20}));
  // Empty boxes grow nothing, and the largest boxes saturate instead of wrapping.
  EXPECT_EQ(theme.InflateRect(kAppearanceCheckbox, {5, 5, 0, 13}), (gfx2d::IntRect{5, 5, 0, 13}));
  const gfx2d::IntRect huge = theme.InflateRect(kAppearanceButton, {0, 0, INT32_MAX, INT32_MAX});
  EXPECT_GT(huge.width, 0);
  EXPECT_GT(huge.height, 0);
  // A 13px check box sits 2px below the baseline; others have no theme baseline.
  EXPECT_EQ(theme.ControlBaseline(kAppearanceCheckbox, 13), 11);
  EXPECT_EQ(theme.ControlBaseline(kAppearanceRadio, 0), 0);
  EXPECT_EQ(theme.ControlBaseline(kAppearanceTextfield, 20), -1);
  EXPECT_TRUE(theme.ShowsHover(kAppearanceCheckbox));
  EXPECT_FALSE(theme.ShowsHover(kAppearanceNone));
}

gfx2d::Bitmap Painted(uint32_t appearance, const ControlState& state, const ComputedStyle& style,
                      const gfx2d::IntRect& box, bool* drawn) {
  gfx2d::Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(40, 40)));
  gfx2d::RasterCanvas canvas(&bitmap);
  canvas.Clear(0xFF808080);
  *drawn = NativeTheme::Get().Paint(appearance, state, style, box, &canvas);
  return bitmap;
}

TEST_F(NativeThemeTest, ControlsPaintTheirStates) {
  // A 20px control at (10, 10) on grey, probed at two points: (20, 14) inside above the centre,
  // which neither a check mark nor a radio button's dot reaches, and a second point per case.
  ControlState normal;
  ControlState checked;
  checked.checked = true;
  ControlState mixed;
  mixed.indeterminate = true;
  ControlState disabled_checked = checked;
  disabled_checked.disabled = true;
  ControlState focused;
  focused.focused = true;
  constexpr uint32_t kGrey = 0xFF808080;
  struct Probe {
    int32_t x, y;
    uint32_t color;
  };
  struct Case {
    const char* name;
    uint32_t appearance;
    ControlState state;
    uint32_t upper;  // at (20, 14)
    Probe other;
  } cases[] = {
      {"check box", kAppearanceCheckbox, normal, kWhite, {20, 20, kWhite}},
      {"check box checked", kAppearanceCheckbox, checked, kAccent, {13, 13, kAccent}},
      // The bar crosses the centre.
      {"check box indeterminate", kAppearanceCheckbox, mixed, kAccent, {20, 20, kWhite}},
      {"check box checked and disabled",
       kAppearanceCheckbox,
       disabled_checked,
       0xFFB0B0B0,
       {13, 13, 0xFFB0B0B0}},
      // Outside the circle the canvas shows.
      {"radio", kAppearanceRadio, normal, kWhite, {11, 11, kGrey}},
      {"radio checked", kAppearanceRadio, checked, kAccent, {20, 20, kWhite}},
      {"text field", kAppearanceTextfield, normal, kWhite, {10, 20, 0xFF8A8A8A}},
      {"text field focused", kAppearanceTextfield, focused, kWhite, {10, 20, kAccent}},
      {"button", kAppearancePushButton, normal, 0xFFE8E8E8, {20, 20, 0xFFE8E8E8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ComputedStyle& style = *StyleOf(c.appearance);
    bool drawn = false;
    const gfx2d::Bitmap bitmap = Painted(c.appearance, c.state, style, {10, 10, 20, 20}, &drawn);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(bitmap.GetColor(20, 14), c.upper);
    EXPECT_EQ(bitmap.GetColor(c.other.x, c.other.y), c.other.color);
  }
  // A menu list is a field with a dark chevron centred in the 20px at its end (here 30, 10 and
  // below), clear of the label's side.
  bool drawn = false;
  const gfx2d::Bitmap menu =
      Painted(kAppearanceMenulist, normal, *StyleOf(kAppearanceMenulist), {0, 0, 40, 20}, &drawn);
  EXPECT_TRUE(drawn);
  EXPECT_LT(menu.GetColor(30, 11) & 0xFF, 0xC0u);
  EXPECT_EQ(menu.GetColor(10, 10), kWhite);
  // A range's thumb sits at its value, kept inside the box at either end, whatever the value:
  // the thumb's white core is at x 8 (start), 20 (half way) or 32 (end) of a 40px track.
  struct Slider {
    double fraction;
    int32_t core_x;
  } sliders[] = {{0, 8}, {0.5, 20}, {1, 32}, {-3, 8}, {7, 32}, {NAN, 8}};
  for (const Slider& slider : sliders) {
    SCOPED_TRACE(slider.fraction);
    ControlState at;
    at.fraction = slider.fraction;
    const gfx2d::Bitmap range =
        Painted(kAppearanceSliderHorizontal, at, *StyleOf(kAppearanceSliderHorizontal),
                {0, 0, 40, 16}, &drawn);
    EXPECT_EQ(range.GetColor(slider.core_x, 8), kWhite);
    EXPECT_EQ(range.GetColor(slider.core_x, 2), kAccent);
  }
}

// The colours follow the style: `accent-color` (a colour, or the current colour) replaces the
// desktop's accent, and a colour scheme listing dark takes the dark palette, wherever dark stands
// in the list; the painted controls and the text adjustment use them.
TEST_F(NativeThemeTest, AccentColorAndColorSchemeChooseTheColours) {
  constexpr uint32_t kGreen = 0xFF2E8B57;
  constexpr uint32_t kText = 0xFF336699;
  struct Case {
    const char* name;
    uint8_t accent_kind;
    uint16_t scheme;  // two bits per keyword from the low bits: 1 light, 2 dark
    uint32_t accent;
    bool dark;
  } cases[] = {
      {"auto, normal", 0, 0, kAccent, false},
      {"a colour", 2, 0, kGreen, false},
      {"the current colour", 1, 0, kText, false},
      {"light", 0, 1, kAccent, false},
      {"dark", 0, 2, kAccent, true},
      {"light dark", 2, 1 | 2 << 2, kGreen, true},
      {"light light", 0, 1 | 1 << 2, kAccent, false},
  };
  const NativeTheme& theme = NativeTheme::Get();
  const ControlPalette light = theme.PaletteFor(*StyleOf(kAppearanceCheckbox));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComputedStyle* style = StyleOf(kAppearanceCheckbox);
    style->MutableFont()->color = kText;
    style->MutableInheritedExtra()->accent_color_kind = c.accent_kind;
    style->MutableInheritedExtra()->accent_color = c.accent_kind == 2 ? kGreen : 0;
    style->MutableInheritedExtra()->color_scheme = c.scheme;
    const ControlPalette palette = theme.PaletteFor(*style);
    EXPECT_EQ(palette.accent, c.accent);
    EXPECT_EQ(palette.dark, c.dark);
    EXPECT_EQ(style->PrefersDarkColorScheme(), c.dark);
    if (c.dark) {
      // Dark fields, light frames and text.
      EXPECT_LT(palette.field_fill & 0xFF, 0x60u);
      EXPECT_GT(palette.field_frame & 0xFF, light.field_frame & 0xFF);
      EXPECT_GT(palette.text & 0xFF, 0xC0u);
    } else {
      EXPECT_EQ(palette.field_fill, kWhite);
    }
    ControlState checked;
    checked.checked = true;
    bool drawn = false;
    EXPECT_EQ(Painted(kAppearanceCheckbox, checked, *style, {10, 10, 20, 20}, &drawn)
                  .GetColor(13, 13),
              c.accent);
    ComputedStyle* field = StyleOf(kAppearanceTextfield);
    field->MutableInheritedExtra()->color_scheme = c.scheme;
    EXPECT_EQ(Painted(kAppearanceTextfield, ControlState(), *field, {10, 10, 20, 20}, &drawn)
                  .GetColor(20, 14),
              palette.field_fill);
    // The initial black text becomes the palette's under dark; a colour of the page's stays.
    theme.AdjustStyle(field, false);
    EXPECT_EQ(field->font().color, c.dark ? palette.text : 0xFF000000u);
    theme.AdjustStyle(style, false);
    EXPECT_EQ(style->font().color, kText);
  }
}

// Each spin button shows its own hover and press: the other half keeps the plain face, a press
// wins over a hover, and a disabled field shows neither.
TEST_F(NativeThemeTest, SpinButtonsShowTheirHoverAndPressByHalf) {
  // A 40x20 field: the buttons take x 25..40, the up one above y 10; (27, 3) and (27, 16) are
  // clear of the arrows and the dividing lines.
  const ControlPalette light = NativeTheme::Get().PaletteFor(*StyleOf(kAppearanceTextfield));
  struct Case {
    int32_t hovered, pressed;
    bool disabled;
    uint32_t up, down;
  } cases[] = {
      {0, 0, false, light.button_fill, light.button_fill},
      {1, 0, false, light.button_fill_hovered, light.button_fill},
      {-1, 0, false, light.button_fill, light.button_fill_hovered},
      {1, 1, false, light.button_fill_pressed, light.button_fill},
      {1, -1, false, light.button_fill_hovered, light.button_fill_pressed},
      {-1, -1, true, light.disabled_fill, light.disabled_fill},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hovered << " " << c.pressed << " " << c.disabled);
    ControlState state;
    state.spin_buttons = true;
    state.spin_hovered = c.hovered;
    state.spin_pressed = c.pressed;
    state.disabled = c.disabled;
    bool drawn = false;
    const gfx2d::Bitmap field = Painted(kAppearanceTextfield, state,
                                        *StyleOf(kAppearanceTextfield), {0, 0, 40, 20}, &drawn);
    EXPECT_EQ(field.GetColor(27, 3), c.up);
    EXPECT_EQ(field.GetColor(27, 16), c.down);
  }
}

// Vertical ranges run along y: `slider-vertical` from the bottom, a range in a vertical writing
// mode from the top. Each takes the transposed default size, draws its thumb's white core at its
// value, and finds a press's value along the same way.
TEST_F(NativeThemeTest, VerticalRangesRunAlongTheirAxis) {
  const NativeTheme& theme = NativeTheme::Get();
  ComputedStyle* upward = StyleOf(kAppearanceSliderVertical);
  ComputedStyle* downward = StyleOf(kAppearanceSliderHorizontal);
  downward->SetWritingMode(kVerticalLeftToRightWritingMode);
  ASSERT_FALSE(downward->IsHorizontalWritingMode());
  for (ComputedStyle* style : {upward, downward}) {
    theme.AdjustStyle(style, false);
    EXPECT_EQ(style->size().width, Length::Fixed(NativeTheme::kRangeHeight));
    EXPECT_EQ(style->size().height, Length::Fixed(NativeTheme::kRangeWidth));
  }
  // A 16x40 range at the origin: the thumb's centre travels y 8..32.
  struct Case {
    const ComputedStyle* style;
    double fraction;
    int32_t core_y;
  } cases[] = {{upward, 0, 32}, {upward, 1, 8}, {upward, 0.5, 20},
               {downward, 0, 8}, {downward, 1, 32}, {downward, NAN, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.style == upward ? "up " : "down ") << c.fraction);
    ControlState at;
    at.fraction = c.fraction;
    bool drawn = false;
    const gfx2d::Bitmap range =
        Painted(ThemeAppearanceOf(*c.style), at, *c.style, {0, 0, 16, 40}, &drawn);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(range.GetColor(8, c.core_y), kWhite);
    EXPECT_EQ(range.GetColor(2, c.core_y), kAccent);
    const double found = theme.SliderFractionAt(*c.style, gfx2d::Rect::MakeXYWH(0, 0, 16, 40), 8,
                                                static_cast<float>(c.core_y));
    EXPECT_DOUBLE_EQ(found, std::isnan(c.fraction) ? 0 : c.fraction);
  }
  EXPECT_DOUBLE_EQ(theme.SliderFractionAt(*upward, gfx2d::Rect::MakeXYWH(0, 0, 16, 40), 8, -50), 1);
  EXPECT_TRUE(std::isnan(theme.SliderFractionAt(*upward, gfx2d::Rect(), 0, 0)));
}

TEST_F(NativeThemeTest, BadBoxesDrawWithinTheCanvasOrNotAtAll) {
  // Empty, negative, huge and far-off boxes: drawn in bounded time without a fault; what lands on
  // the canvas stays inside the box's intersection with it.
  const gfx2d::IntRect boxes[] = {{10, 10, 0, 20},
                                  {10, 10, 20, -5},
                                  {0, 0, 30, 100000},
                                  {-50000, -50000, 100000, 100000},
                                  {0, 0, INT32_MAX, INT32_MAX},
                                  {INT32_MAX - 5, 0, 5, 5}};
  ControlState state;
  state.checked = true;
  state.focused = true;
  state.empty = true;
  state.placeholder = std::u16string(100000, u'x');
  state.fraction = NAN;
  state.gauge_region = 7;
  state.spin_buttons = true;
  state.cancel_button = true;
  state.default_button = true;
  state.swatch = 0xFF00FF00;
  for (uint32_t appearance :
       {kAppearanceCheckbox, kAppearanceRadio, kAppearancePushButton, kAppearanceTextfield,
        kAppearanceTextarea, kAppearanceSearchfield, kAppearanceMeter, kAppearanceProgressBar,
        kAppearanceSliderHorizontal}) {
    for (const gfx2d::IntRect& box : boxes) {
      SCOPED_TRACE(std::to_string(appearance) + " at " + std::to_string(box.x) + "," +
                   std::to_string(box.y) + " " + std::to_string(box.width) + "x" +
                   std::to_string(box.height));
      bool drawn = false;
      const gfx2d::Bitmap bitmap = Painted(appearance, state, *StyleOf(appearance), box, &drawn);
      EXPECT_TRUE(drawn);
      if (box.IsEmpty()) {
        EXPECT_EQ(bitmap.GetColor(20, 20), 0xFF808080u);
      }
    }
  }
  // The theme declines what it does not draw: the box then paints as CSS says.
  bool drawn = true;
  Painted(kAppearanceInnerSpinButton, ControlState(), *StyleOf(kAppearanceInnerSpinButton),
          {0, 0, 20, 20}, &drawn);
  EXPECT_FALSE(drawn);
}

TEST_F(NativeThemeTest, GaugesFillToTheirValue) {
  // A 40x10 bar at the origin, probed at x 8 and x 20 on its middle row: a progress bar fills
  // in the accent colour up to its value, an indeterminate one (negative) shows its stripe over
  // the middle third only; a meter fills in its region's colour. Values outside 0..1, NaN and
  // regions out of range are clamped.
  constexpr uint32_t kTrack = 0xFFE6E6E6;
  constexpr uint32_t kGreen = 0xFF2E8B2E;
  constexpr uint32_t kYellow = 0xFFD4A017;
  constexpr uint32_t kRed = 0xFFC42B1C;
  struct Case {
    uint32_t appearance;
    double fraction;
    int32_t region;
    uint32_t at_8, at_20;
  } cases[] = {
      {kAppearanceProgressBar, 0.3, 0, kAccent, kTrack},
      {kAppearanceProgressBar, 1, 0, kAccent, kAccent},
      {kAppearanceProgressBar, 7, 0, kAccent, kAccent},
      {kAppearanceProgressBar, -1, 0, kTrack, kAccent},
      {kAppearanceProgressBar, NAN, 0, kTrack, kTrack},
      {kAppearanceMeter, 0.6, 0, kGreen, kGreen},
      {kAppearanceMeter, 0.3, 1, kYellow, kTrack},
      {kAppearanceMeter, 0.3, 2, kRed, kTrack},
      {kAppearanceMeter, 0.3, 9, kRed, kTrack},
      {kAppearanceMeter, -1, 0, kTrack, kTrack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.appearance) + " at " + std::to_string(c.fraction));
    ControlState state;
    state.fraction = c.fraction;
    state.gauge_region = c.region;
    bool drawn = false;
    const gfx2d::Bitmap bitmap = Painted(c.appearance, state, *StyleOf(c.appearance),
                                         {0, 0, 40, 10}, &drawn);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(bitmap.GetColor(8, 5), c.at_8);
    EXPECT_EQ(bitmap.GetColor(20, 5), c.at_20);
  }
}

TEST_F(NativeThemeTest, PressedPartsAreFoundWhereTheyAreDrawn) {
  // A range's thumb travels a radius (8px) inside each end of its 129px track: a press there
  // gives 0 or 1, one past the ends is clamped, and a box with no room or no number gives NaN.
  const NativeTheme& theme = NativeTheme::Get();
  const gfx2d::Rect range = gfx2d::Rect::MakeXYWH(10, 0, 129, 16);
  EXPECT_DOUBLE_EQ(theme.SliderFractionAt(range, 18), 0);
  EXPECT_DOUBLE_EQ(theme.SliderFractionAt(range, 131), 1);
  EXPECT_DOUBLE_EQ(theme.SliderFractionAt(range, 18 + 113 / 4.0f), 0.25);
  EXPECT_DOUBLE_EQ(theme.SliderFractionAt(range, -500), 0);
  EXPECT_DOUBLE_EQ(theme.SliderFractionAt(range, 1e9f), 1);
  EXPECT_DOUBLE_EQ(theme.SliderFractionAt(gfx2d::Rect::MakeXYWH(0, 0, 16, 16), 8), 0);
  EXPECT_TRUE(std::isnan(theme.SliderFractionAt(gfx2d::Rect::MakeXYWH(0, 0, 0, 16), 0)));
  EXPECT_TRUE(std::isnan(theme.SliderFractionAt(range, NAN)));
}

TEST_F(NativeThemeTest, SpinButtonsAreHitWhereTheyAreDrawn) {
  // A 40x20 field without borders keeps its last 15px for the buttons: the top half steps up,
  // the bottom half down; a field too narrow or too low has none.
  const NativeTheme& theme = NativeTheme::Get();
  const ComputedStyle& style = *StyleOf(kAppearanceTextfield);
  const gfx2d::Rect field = gfx2d::Rect::MakeXYWH(0, 0, 40, 20);
  struct Hit {
    float x, y;
    int32_t part;
  } hits[] = {{30, 5, 1}, {39, 9, 1}, {30, 15, -1}, {26, 19, -1}, {24, 5, 0}, {30, 20, 0},
              {40, 5, 0}, {10, 10, 0}};
  for (const Hit& hit : hits) {
    SCOPED_TRACE(std::to_string(hit.x) + "," + std::to_string(hit.y));
    EXPECT_EQ(theme.SpinButtonAt(style, field, hit.x, hit.y), hit.part);
  }
  EXPECT_EQ(theme.SpinButtonAt(style, gfx2d::Rect::MakeXYWH(0, 0, 10, 20), 5, 5), 0);
  EXPECT_EQ(theme.SpinButtonAt(style, gfx2d::Rect::MakeXYWH(0, 0, 40, 4), 30, 1), 0);
  EXPECT_EQ(theme.SpinButtonAt(style, gfx2d::Rect::MakeXYWH(0, 0, 40, NAN), 30, 1), 0);
  // Drawn: the buttons' face at their corner, the field's white before them.
  ControlState state;
  state.spin_buttons = true;
  bool drawn = false;
  const gfx2d::Bitmap bitmap =
      Painted(kAppearanceTextfield, state, style, {0, 0, 40, 20}, &drawn);
  EXPECT_EQ(bitmap.GetColor(37, 2), 0xFFE8E8E8u);
  EXPECT_EQ(bitmap.GetColor(20, 10), kWhite);
}

TEST_F(NativeThemeTest, ScrollbarPartsFollowTheProportionAndKeepTheThumbsMinimum) {
  // A 15px thick bar has 15px arrow buttons at its ends (each half a bar shorter than two); the
  // thumb is the visible share of the track between them, never under 17px, placed by the
  // position, and there is none with nothing to scroll, a disabled bar or a track too short.
  const NativeTheme& theme = NativeTheme::Get();
  struct Case {
    const char* name;
    bool vertical;
    int32_t width, height;
    int32_t visible, total;
    float position;
    bool enabled;
    gfx2d::IntRect back_button, track, thumb;
  } cases[] = {
      {"at the start", true, 15, 200, 100, 400, 0, true, {0, 0, 15, 15}, {0, 15, 15, 170},
       {0, 15, 15, 42}},
      {"at the end", true, 15, 200, 100, 400, 300, true, {0, 0, 15, 15}, {0, 15, 15, 170},
       {0, 143, 15, 42}},
      {"past the end", true, 15, 200, 100, 400, 1e9f, true, {0, 0, 15, 15}, {0, 15, 15, 170},
       {0, 143, 15, 42}},
      {"no number", true, 15, 200, 100, 400, NAN, true, {0, 0, 15, 15}, {0, 15, 15, 170},
       {0, 15, 15, 42}},
      {"huge contents", true, 15, 200, 10, 1000000000, 0, true, {0, 0, 15, 15},
       {0, 15, 15, 170}, {0, 15, 15, 17}},
      {"horizontal", false, 200, 15, 150, 300, 150, true, {0, 0, 15, 15}, {15, 0, 170, 15},
       {100, 0, 85, 15}},
      {"all visible", false, 200, 15, 200, 200, 0, true, {0, 0, 15, 15}, {15, 0, 170, 15}, {}},
      {"disabled", true, 15, 200, 100, 400, 0, false, {0, 0, 15, 15}, {0, 15, 15, 170}, {}},
      {"track under the minimum", true, 15, 46, 10, 400, 0, true, {0, 0, 15, 15},
       {0, 15, 15, 16}, {}},
      {"shorter than two buttons", true, 15, 20, 10, 400, 0, true, {0, 0, 15, 10},
       {0, 10, 15, 0}, {}},
      {"negative size", true, -15, 200, 10, 400, 0, true, {}, {}, {}},
  };
  const auto same = [](const gfx2d::IntRect& a, const gfx2d::IntRect& b) {
    return (a.IsEmpty() && b.IsEmpty()) ||
           (a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollbarState state;
    state.vertical = c.vertical;
    state.enabled = c.enabled;
    state.visible_size = c.visible;
    state.total_size = c.total;
    state.position = c.position;
    const ScrollbarParts parts = theme.ScrollbarLayout(state, c.width, c.height);
    EXPECT_TRUE(same(parts.back_button, c.back_button));
    EXPECT_TRUE(same(parts.track, c.track));
    EXPECT_TRUE(same(parts.thumb, c.thumb))
        << parts.thumb.x << "," << parts.thumb.y << " " << parts.thumb.width << "x"
        << parts.thumb.height;
    // The hit test finds the thumb where it lies and the buttons at the ends.
    if (!c.thumb.IsEmpty()) {
      EXPECT_EQ(theme.ScrollbarPartAt(state, c.width, c.height, c.thumb.x + c.thumb.width / 2,
                                      c.thumb.y + c.thumb.height / 2),
                ThemeScrollbarPart::kThumb);
      EXPECT_EQ(theme.ScrollbarPartAt(state, c.width, c.height, c.width - 1, c.height - 1),
                ThemeScrollbarPart::kForwardButton);
    }
  }
}

TEST_F(NativeThemeTest, ScrollbarsPaintTheirStates) {
  // A vertical bar 15x100 showing half its contents: the thumb covers y 15 to 50, inset 3px
  // across; the track and buttons wear the desktop's button face; the arrows are grey text,
  // lighter while there is nothing to scroll; a hovered thumb or button is darker, a pressed thumb
  // the accent colour.
  constexpr uint32_t kFace = 0xFFF0F0F0;
  const NativeTheme& theme = NativeTheme::Get();
  struct Case {
    const char* name;
    bool enabled;
    ThemeScrollbarPart hovered, pressed;
    uint32_t thumb, arrow, back_button_corner;
  } cases[] = {
      {"normal", true, ThemeScrollbarPart::kNone, ThemeScrollbarPart::kNone, 0xFFB8B8B8,
       0xFF6D6D6D, kFace},
      {"thumb hovered", true, ThemeScrollbarPart::kThumb, ThemeScrollbarPart::kNone, 0xFF909090,
       0xFF6D6D6D, kFace},
      {"thumb pressed", true, ThemeScrollbarPart::kThumb, ThemeScrollbarPart::kThumb, kAccent,
       0xFF6D6D6D, kFace},
      {"arrow hovered", true, ThemeScrollbarPart::kBackButton, ThemeScrollbarPart::kNone,
       0xFFB8B8B8, 0xFF6D6D6D, 0xFFD0D0D0},
      {"arrow pressed", true, ThemeScrollbarPart::kBackButton, ThemeScrollbarPart::kBackButton,
       0xFFB8B8B8, 0xFF6D6D6D, 0xFFB0B0B0},
      {"disabled", false, ThemeScrollbarPart::kBackButton, ThemeScrollbarPart::kNone, kFace,
       0xFFC0C0C0, kFace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gfx2d::Bitmap bitmap;
    ASSERT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(30, 110)));
    gfx2d::RasterCanvas canvas(&bitmap);
    canvas.Clear(0xFF808080);
    ScrollbarState state;
    state.enabled = c.enabled;
    state.visible_size = 50;
    state.total_size = 100;
    state.hovered = c.hovered;
    state.pressed = c.pressed;
    theme.PaintScrollbar(state, {5, 5, 15, 100}, &canvas);
    theme.PaintScrollCorner({20, 105, 10, 5}, &canvas);
    EXPECT_EQ(bitmap.GetColor(12, 35), c.thumb);
    EXPECT_EQ(bitmap.GetColor(12, 13), c.arrow);         // the up arrow's middle
    EXPECT_EQ(bitmap.GetColor(12, 97), c.arrow);         // the down arrow's middle
    EXPECT_EQ(bitmap.GetColor(5, 5), c.back_button_corner);
    EXPECT_EQ(bitmap.GetColor(12, 80), kFace);           // the track past the thumb
    EXPECT_EQ(bitmap.GetColor(6, 35), kFace);            // beside the thumb
    EXPECT_EQ(bitmap.GetColor(25, 107), kFace);          // the corner
    EXPECT_EQ(bitmap.GetColor(4, 50), 0xFF808080u);      // outside
  }
}

}  // namespace
}  // namespace runtime_base
