// The shared groups of a computed style: SizeData, ClipData, BoxData, ExtraData,
// InheritedExtraData, FontData and PaintData (LayerData is in style_layers.h), with the counted
// sub-records they hold. A ComputedStyle refers to one of each; styles share a group until one of
// them is about to change it (copy-on-write through StyleDataGroup::MutableAccess).
//
//   StyleGroupRef<BoxData> box = StyleGroupRef<BoxData>::Create();   // initial values
//   BoxData::MutableAccess(&box)->margins[kLeftSide] = Length::Fixed(8);
//   float left = box->edges.edges[kLeftSide].UsedWidth();
//
// Every group and sub-record begins with its plain 32-bit count. Copies (the copy constructors)
// copy every field, retaining calculated lengths and the shared sub-records; destruction releases
// them, members last to first. Fields are named after the properties they hold; boxes of four are
// stored left, right, top, bottom. Main thread only.

#ifndef RUNTIME_BASE_STYLE_STYLE_GROUPS_H_
#define RUNTIME_BASE_STYLE_STYLE_GROUPS_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime_base/style/font_description_parts.h"
#include "runtime_base/style/font_family_list.h"
#include "runtime_base/style/path_data.h"
#include "runtime_base/style/style_animation_data.h"
#include "runtime_base/style/style_clip_path.h"
#include "runtime_base/style/style_color.h"
#include "runtime_base/style/style_content_data.h"
#include "runtime_base/style/style_cursor_images.h"
#include "runtime_base/style/style_data_group.h"
#include "runtime_base/style/style_edges.h"
#include "runtime_base/style/style_filter_data.h"
#include "runtime_base/style/style_grid_data.h"
#include "runtime_base/style/style_layers.h"
#include "runtime_base/style/style_length.h"
#include "runtime_base/style/style_shadow_data.h"
#include "runtime_base/style/style_transform_data.h"

namespace runtime_base {

// Positions in the boxes of four.
inline constexpr int kLeftSide = 0;
inline constexpr int kRightSide = 1;
inline constexpr int kTopSide = 2;
inline constexpr int kBottomSide = 3;

// The default font size in pixels (the initial style's, and the root size without a root style).
inline constexpr float kDefaultFontSize = 16;

class SizeData : public StyleDataGroup<SizeData> {
 public:
  Length width;
  Length height;
  Length min_width;
  Length max_width = Length::None();
  Length min_height;
  Length max_height = Length::None();
  Length vertical_align;  // used when the style's vertical-align kind says "length"
  int32_t z_index = 0;
  // Bit 0: z-index is auto; bit 1: sizes measure the border box; bit 2: box decorations clone.
  uint8_t flags = 1;
  bool operator==(const SizeData& other) const = default;
};

// The zoom of a style that sets none (compared exactly: only such styles are cached).
inline constexpr float kInitialZoom = 1.0f;

// The clip rectangle, with the decoration lines and the zoom that share its record.
class ClipData : public StyleDataGroup<ClipData> {
 public:
  // The sides of the clip rectangle (left, right, top, bottom), each a length or auto (type 0).
  LengthEdges clip;
  // Bit 0: no clip rectangle (auto).
  uint8_t flags = 1;
  // Bits 0-3: the text decoration lines.
  uint32_t decoration_lines = 0;
  float zoom = kInitialZoom;
  bool operator==(const ClipData& other) const = default;
};

class BoxData : public StyleDataGroup<BoxData> {
 public:
  Length insets[4];
  Length margins[4] = {Length::Fixed(0), Length::Fixed(0), Length::Fixed(0), Length::Fixed(0)};
  Length paddings[4] = {Length::Fixed(0), Length::Fixed(0), Length::Fixed(0), Length::Fixed(0)};
  EdgeSet edges;
  bool operator==(const BoxData& other) const = default;
};

// --- Sub-records of ExtraData ---

// The multi-column rule and sizes.
class ColumnData : public StyleDataGroup<ColumnData> {
 public:
  float width = 0;
  uint16_t count = 0;
  float gap = 0;
  // A percentage gap between grid columns or flex items (grid-column-gap), of the container's
  // content width; negative for none (then `gap` holds the pixels).
  float gap_percent = -1;
  uint32_t rule_color = 0;
  EdgeRecord rule;  // only the word is used: current colour, width and line style
  StyleColor visited_rule_color = StyleColor::CurrentColor();
  // Bit 0 width auto, bit 1 count auto, bit 2 gap normal, bit 3 fill, bit 4 span all.
  uint32_t flags = 7;
  bool operator==(const ColumnData& other) const = default;
};

// The legacy flexible box.
class LegacyFlexBoxData : public StyleDataGroup<LegacyFlexBoxData> {
 public:
  float flex = 0;
  float flex_group = 1;
  float ordinal_group = 1;
  // Bits 0-2 align, 3-4 pack, bit 5 orient, bit 6 lines.
  uint32_t bits = 0;
  bool operator==(const LegacyFlexBoxData& other) const = default;
};

class FlexData : public StyleDataGroup<FlexData> {
 public:
  float grow = 0;
  float shrink = 1;
  Length basis;
  // Bits 0-1 direction, 2-3 wrap.
  uint32_t bits = 0;
  bool operator==(const FlexData& other) const = default;
};

// The outline and its offset: a colour, an edge word (bit 31 set: the style is auto) and the
// offset in pixels.
struct OutlineRecord {
  // Bit 31 of the edge word: the outline style is auto.
  static constexpr uint32_t kAutoBit = 1u << 31;

  uint32_t color = 0;
  EdgeRecord edge;
  float offset = 0;

  // The style is auto: its line style is then the dotted one, and the outline paints solid.
  bool LineStyleIsAuto() const { return (edge.word & kAutoBit) != 0; }
  // The line style: 0 none, 1 hidden, 2 inset .. 6 dotted, 7 dashed, 8 solid, 9 double.
  uint32_t LineStyleKind() const { return edge.LineStyle(); }
  bool operator==(const OutlineRecord& other) const = default;
};

// Indices of ExtraData::visited_colors.
inline constexpr int kVisitedDecorationColor = 0;
inline constexpr int kVisitedBackgroundColor = 1;
inline constexpr int kVisitedOutlineColor = 2;
inline constexpr int kVisitedBorderColors = 3;  // 3..6: left, right, top, bottom

// Custom properties of a style: each name (with its two hyphens) and its value as token text,
// sorted by name. A style keeps two: the inherited one (InheritedExtraData) holds every property
// that inherits, the non-inherited one (ExtraData) the registered properties that do not. Shared
// between styles like the groups that hold it.
class CustomPropertyTable : public StyleDataGroup<CustomPropertyTable> {
 public:
  // The text of `name`, or null.
  const std::string* Find(std::string_view name) const;
  void Set(std::string_view name, std::string_view text);
  void Remove(std::string_view name);
  bool empty() const { return entries.empty(); }

  std::vector<std::pair<std::string, std::string>> entries;
  bool operator==(const CustomPropertyTable& other) const = default;
};

// Non-inherited properties that most styles leave at their initial values.
// FIXME: the shape, clip-path, counter and
// other structured records arrive with the computed values that read them; until then the group
// holds the fields below.
class ExtraData : public StyleDataGroup<ExtraData> {
 public:
  float opacity = 1;
  float perspective = 0;  // positive: pixels; otherwise none
  float shape_image_threshold = 0;
  int32_t order = 0;
  LengthPair perspective_origin = {Length::Percent(50), Length::Percent(50)};
  LengthPair object_position = {Length::Percent(50), Length::Percent(50)};
  // The offset path's anchor and starting position; automatic lengths stand for auto.
  LengthPair offset_anchor = {Length::Auto(), Length::Auto()};
  LengthPair offset_position = {Length::Auto(), Length::Auto()};
  // The motion path: the distance along it (a length, or a percentage of the path's length) and
  // the path itself (null: none).
  Length offset_distance = Length::Fixed(0);
  PathDataRef offset_path;
  // The touch actions the page allows: bit 0 pan-left, 1 pan-right, 2 pan-up, 3 pan-down, 4
  // pinch-zoom, 5 double-tap zoom; all six are auto, none is none.
  uint8_t touch_action = 0x3F;
  // The containment the page asks for: bit 0 layout, 1 style, 2 paint, 3 size.
  uint8_t contain = 0;
  // The changes the page announces (will-change): the properties in the order given, and the
  // contents and scroll-position keywords as two flag bits; none of them is auto.
  struct ChangeHints {
    std::vector<int32_t> properties;
    uint8_t flags = 0;  // bit 0 contents, bit 1 scroll-position
    bool ChangeHintFirstFlag() const { return (flags & 1u) != 0; }
    bool ChangeHintSecondFlag() const { return (flags & 2u) != 0; }
    bool operator==(const ChangeHints& other) const = default;
  };
  ChangeHints change_hints;
  // The older scroll snapping: the element's snap coordinates (none while empty), the snap
  // destination, and the snap points along x and y (none unless `repeat`).
  std::vector<LengthPair> scroll_snap_coordinates;
  LengthPair scroll_snap_destination = {Length::Fixed(0), Length::Fixed(0)};
  struct SnapPoints {
    bool repeat = false;
    Length length = Length::Fixed(0);
    bool operator==(const SnapPoints& other) const = default;
  };
  SnapPoints scroll_snap_points[2];  // x, y
  int32_t line_clamp_unit = 0;       // 1: the value is a percentage
  int32_t line_clamp = -1;           // -1: none
  int32_t app_region = 0;
  // The page box's size: 0 auto, 1 landscape, 2 portrait, 3 the explicit size below (pixels).
  int32_t page_size_type = 0;
  float page_width = 0;
  float page_height = 0;
  // The named page the box asks to be placed on; empty for auto.
  std::string page_name;
  StyleGroupRef<LegacyFlexBoxData> deprecated_flex = StyleGroupRef<LegacyFlexBoxData>::Create();
  StyleGroupRef<FlexData> flex = StyleGroupRef<FlexData>::Create();
  StyleGroupRef<ColumnData> columns = StyleGroupRef<ColumnData>::Create();
  LayerRecord mask_layers;
  StyleGroupRef<EdgeImageData> mask_image;
  Length shape_margin = Length::Fixed(0);
  OutlineRecord outline;
  StyleColor text_decoration_color = StyleColor::CurrentColor();
  StyleColor visited_colors[7] = {
      StyleColor::CurrentColor(), StyleColor::FromArgb(kTransparentColor),
      StyleColor::CurrentColor(), StyleColor::CurrentColor(),
      StyleColor::CurrentColor(), StyleColor::CurrentColor(),
      StyleColor::CurrentColor(),
  };
  // The alignment properties, one 32-bit word each.
  uint32_t alignment_words[6] = {};
  uint32_t bits_a = 0;
  uint32_t bits_b = 0;
  // What the element's animations animate: bits 20-23 a current animation of opacity (217), of a
  // transform-like property (299, 252, 255 or 304), of the filter (134) and of the backdrop
  // filter (43); bits 24-27 an animation of opacity, transform (299), filter and backdrop filter
  // that runs on the compositor. Written after each recalculation of an animated element.
  uint32_t animation_flags = 0;
  // Null while the style has no animations (transitions).
  StyleGroupRef<AnimationDataList> animations;
  StyleGroupRef<TransitionDataList> transitions;
  StyleGroupRef<TransformData> transform = StyleGroupRef<TransformData>::Create();
  // Null while the box has no shadow.
  StyleGroupRef<ShadowRecordList> box_shadows;
  StyleGroupRef<GridData> grid = StyleGroupRef<GridData>::Create();
  // Null while the style has no filter (backdrop filter).
  StyleGroupRef<FilterOperationList> filter;
  StyleGroupRef<FilterOperationList> backdrop_filter;
  // Null while the clip path (the float area shape) is none.
  StyleGroupRef<ClipPathData> clip_path;
  StyleGroupRef<ShapeSpec> shape_outside;
  // Null while the box has no reflection.
  StyleGroupRef<ReflectionSpec> box_reflect;
  // Null while the content is "normal".
  StyleGroupRef<ContentList> content;
  // Null while the style resets and increments no counter.
  StyleGroupRef<CounterDirectiveList> counters;
  // The pseudo-element kinds (bit n for kind n, 1-8) some rule gives the element a style for.
  uint32_t pseudo_rule_kinds = 0;
  // Flags the adjustment of a finished style writes (engine/css/computed/style_flags.h names
  // them): bit 0 an inline box of this style is laid out as a block, bit 1 the element keeps
  // a side object the compositor reads.
  uint8_t adjustment_flags = 0;
  // The texts (UTF-8) of the embedder's watched selectors that matched the element, in match
  // order; the element reports changes of this list to its document's selector watch.
  std::vector<std::string> callback_selectors;
  // The registered custom properties that do not inherit (null while there is none): a child
  // style starts without them and takes one from its parent only when it asks to inherit it.
  StyleGroupRef<CustomPropertyTable> custom_properties;
  bool operator==(const ExtraData& other) const = default;
};

// A text decoration in effect on an element's text: the lines (1 underline, 2 overline, 4
// line-through, 8 blink), the line style (the text-decoration-style field) and the colour, as the
// element that declared it resolved them.
struct AppliedTextDecoration {
  uint32_t lines = 0;
  uint32_t style = 0;
  uint32_t color = 0;
  bool operator==(const AppliedTextDecoration& other) const = default;
};

// Inherited properties that most styles leave at their initial values.
// FIXME: the hyphenation string arrives with the computed value that reads it.
class InheritedExtraData : public StyleDataGroup<InheritedExtraData> {
 public:
  // The colour flags of `bits_a`.
  static constexpr uint32_t kStrokeColorIsCurrent = 1u << 0;
  static constexpr uint32_t kFillColorIsCurrent = 1u << 1;
  static constexpr uint32_t kEmphasisColorIsCurrent = 1u << 2;
  static constexpr uint32_t kCaretColorIsAuto = 1u << 3;
  static constexpr uint32_t kCaretColorIsCurrent = 1u << 4;
  static constexpr uint32_t kVisitedStrokeColorIsCurrent = 1u << 5;
  static constexpr uint32_t kVisitedCaretColorIsAuto = 1u << 8;
  static constexpr uint32_t kVisitedCaretColorIsCurrent = 1u << 9;

  uint32_t text_stroke_color = 0;
  float text_stroke_width = 0;
  uint32_t text_fill_color = 0;
  uint32_t text_emphasis_color = 0;
  // The emphasis marks drawn beside each character: the fill (0 filled, 1 open) and the mark (0
  // none, 1 auto: a fill given without a shape, 2 dot, 3 circle, 4 double circle, 5 triangle,
  // 6 sesame, 7 the string below).
  uint8_t emphasis_fill = 0;
  uint8_t emphasis_mark = 0;
  std::u16string emphasis_string;
  // How images are turned: 0 from-image (by the orientation the image records), 1 none.
  uint8_t image_orientation = 0;
  // Where underlines go: 0 auto, else bit 0 under, bit 1 left, bit 2 right.
  uint8_t underline_position = 0;
  // The hyphen shown where a word breaks (empty: auto), and the name of the custom highlight the
  // text asks for (empty: none).
  std::u16string hyphenate_character;
  std::u16string highlight_name;
  // The vector-graphics markers at a path's start, middle vertices and end: each the absolute
  // URL of its marker element, empty for none.
  std::string markers[3];
  uint32_t caret_color = 0;
  uint32_t visited_text_stroke_color = 0;
  uint32_t visited_caret_color = 0;
  Length text_indent = Length::Fixed(0);
  // text-indent's keywords: each-line also indents the lines after forced breaks, hanging
  // indents every line but those instead.
  bool text_indent_first_option = false;
  bool text_indent_second_option = false;
  float effective_zoom = 1;
  int16_t widows = 2;
  int16_t orphans = 2;
  // Bit 0 the stroke colour is the current colour, bit 1 the fill colour, bit 2 the emphasis
  // colour, bit 3 the caret colour is auto, bit 4 the caret colour is the current colour, bit 5
  // and bits 8-9 the same flags of the visited twins; the rest are inherited enumerations.
  uint32_t bits_a = 0x1F | (1u << 5) | (3u << 8);
  uint32_t bits_b = 0;
  uint8_t line_height_step = 0;
  uint32_t tap_highlight_color = 0x66000000;
  float tab_size = 8;
  uint8_t tab_size_is_length = 0;
  float text_size_adjust = -1;  // -1: auto, -2: none, else the percentage
  // The painting order of fill, stroke and markers: 0 normal, else three 2-bit items from the
  // low bits (1 fill, 2 stroke, 3 markers).
  uint8_t paint_order = 0;
  // What text decorations skip: bit 0 objects, bit 1 ink.
  uint8_t text_decoration_skip = 1;
  // Null while the quotes are the initial ones.
  StyleGroupRef<QuoteList> quotes;
  // The cursor's images, tried in order before its keyword (null: the keyword alone).
  StyleGroupRef<CursorImages> cursor_images;
  // The list marker's image: one of the engine's collected images, kept alive by the value it
  // came from (null: none).
  StyleImage* list_style_image = nullptr;
  // The element's direction, or an ancestor's, comes from its content (dir=auto, or bdi without
  // dir): a change of this element's content may change that direction. Set by style resolution
  // on the auto element and inherited by everything below it.
  bool self_or_ancestor_has_dir_auto = false;
  // This element or an ancestor announced that its contents will change (will-change: contents).
  bool change_hint_subtree = false;
  // Null while the style has no custom property.
  StyleGroupRef<CustomPropertyTable> custom_properties;
  // Null while the text has no shadow.
  StyleGroupRef<ShadowRecordList> text_shadows;
  // The decorations of this element and of the ancestors it takes them from, outermost first.
  std::vector<AppliedTextDecoration> propagated_decorations;
  // accent-color: 0 auto (the desktop's accent), 1 the current colour, 2 `accent_color`.
  uint8_t accent_color_kind = 0;
  uint32_t accent_color = 0;
  // color-scheme: 0 normal, else its keywords in the order given, two bits each from the low
  // bits (1 light, 2 dark), at most eight.
  uint16_t color_scheme = 0;
  bool operator==(const InheritedExtraData& other) const = default;
};

// What the text layer reports of a font's primary face, as length conversion reads it.
struct PrimaryFaceMetrics {
  bool has_x_height = false;
  float x_height = 0;
  float zero_width = 0;  // the advance of the digit zero
};

struct FontSelectionSpec;
// The text layer's source of primary-font metrics: fills `metrics` and returns true, or returns
// false when the font has no primary face. Installed at start-up by the text layer; without one,
// fonts report no metrics.
using PrimaryFontMetricsProvider = bool (*)(const FontSelectionSpec& spec,
                                            PrimaryFaceMetrics* metrics);
// Returns the provider it replaces (for tests that put it back).
PrimaryFontMetricsProvider SetPrimaryFontMetricsProvider(PrimaryFontMetricsProvider provider);

// The font description of a style, the fields computed styles read.
// Its shared parts (family list, setting lists, auxiliary record) are released in reverse
// member order: the auxiliary record, the second setting list, the first, the family list.
// FIXME: the cascade fills the setting lists once the font builder keeps font settings.
struct FontSelectionSpec {
  // The families asked for, in order (shared with the descriptions this one was copied from).
  FontFamilyList family_list;
  // Feature settings, then variation settings (null: none).
  FontSettingListRef settings;
  FontSettingListRef second_settings;
  // The font platform's record for this description (null: none).
  FontSpecAuxRef aux;
  float specified_size = kDefaultFontSize;
  float computed_size = kDefaultFontSize;
  float size_adjust = -1;  // negative: none
  // The computed size corrected by the size adjust (the computed size without one).
  float adjusted_size = kDefaultFontSize;
  float letter_spacing = 0;
  float word_spacing = 0;
  uint32_t bits_a = 0;
  uint32_t bits_b = 0;

  // The metrics of the primary font, asked of the text layer once and kept; null when it has
  // none.
  const PrimaryFaceMetrics* PrimaryFontMetrics() const;

  // The description's fields; the kept metrics do not take part.
  bool operator==(const FontSelectionSpec& other) const {
    return family_list == other.family_list && SameSettings(settings, other.settings) &&
           SameSettings(second_settings, other.second_settings) && aux.get() == other.aux.get() &&
           specified_size == other.specified_size && computed_size == other.computed_size &&
           size_adjust == other.size_adjust && adjusted_size == other.adjusted_size &&
           letter_spacing == other.letter_spacing && word_spacing == other.word_spacing &&
           bits_a == other.bits_a && bits_b == other.bits_b;
  }

 private:
  static bool SameSettings(const FontSettingListRef& a, const FontSettingListRef& b) {
    if (a.get() == b.get()) return true;
    return a && b && a->entries() == b->entries();
  }
  // Copies start without kept metrics: a copy is made to be changed.
  struct MetricsCache {
    PrimaryFaceMetrics metrics;
    uint8_t state = 0;  // 0 not asked, 1 present, 2 none
    MetricsCache() = default;
    MetricsCache(const MetricsCache&) {}
    MetricsCache& operator=(const MetricsCache&) {
      state = 0;
      return *this;
    }
  };
  mutable MetricsCache cache_;
};

class FontData : public StyleDataGroup<FontData> {
 public:
  int16_t horizontal_border_spacing = 0;
  int16_t vertical_border_spacing = 0;
  Length line_height = Length(-100.0f, LengthType::kPercent);  // negative percentage: normal
  FontSelectionSpec font;
  uint32_t color = kBlackColor;
  uint32_t visited_color = kBlackColor;
  // The text autosizer's factor for this style's text (1: not autosized).
  float text_size_multiplier = 1;
  bool operator==(const FontData& other) const = default;
};

// --- Sub-records of PaintData ---

// A fill or stroke paint: a kind, a colour and (for the visited-link style) the same again.
// FIXME: the paint server reference (a url()) arrives with URL values.
struct PaintRecord {
  uint32_t kind = 1;  // 1: a colour
  uint32_t color = kBlackColor;
  uint32_t visited_kind = 1;
  uint32_t visited_color = kBlackColor;
  bool operator==(const PaintRecord& other) const = default;
};

class FillData : public StyleDataGroup<FillData> {
 public:
  float opacity = 1;
  PaintRecord paint;
  bool operator==(const FillData& other) const = default;
};

class StrokeData : public StyleDataGroup<StrokeData> {
 public:
  float opacity = 1;
  float miter_limit = 4;
  Length width = Length::Fixed(1);
  Length dash_offset = Length::Fixed(0);
  // The dash lengths in zoomed pixels or percentages; none while empty.
  std::vector<Length> dash_array;
  PaintRecord paint{0, 0, 0, 0};  // kind 0: none
  bool operator==(const StrokeData& other) const = default;
};

class StopData : public StyleDataGroup<StopData> {
 public:
  float opacity = 1;
  uint32_t color = kBlackColor;
  bool operator==(const StopData& other) const = default;
};

class FilterPaintData : public StyleDataGroup<FilterPaintData> {
 public:
  uint32_t flood_color = kBlackColor;
  float flood_opacity = 1;
  uint32_t lighting_color = kWhiteColor;
  Length baseline_shift = Length::Fixed(0);
  // 0: `baseline_shift` applies; 1 sub; 2 super.
  uint8_t baseline_shift_kind = 0;
  bool operator==(const FilterPaintData& other) const = default;
};

// The geometry of vector graphics: the path data (d; null for none, shared with the values and
// styles that hold it) and the shape lengths.
class GeometryData : public StyleDataGroup<GeometryData> {
 public:
  PathDataRef path;
  Length cx = Length::Fixed(0);
  Length cy = Length::Fixed(0);
  Length x = Length::Fixed(0);
  Length y = Length::Fixed(0);
  Length r = Length::Fixed(0);
  Length rx;
  Length ry;
  bool operator==(const GeometryData& other) const = default;
};

// The properties of vector graphics.
// FIXME: the marker and mask references arrive with URL values.
class PaintData : public StyleDataGroup<PaintData> {
 public:
  uint32_t bits_a = 0;
  uint32_t bits_b = 0;
  StyleGroupRef<FillData> fill = StyleGroupRef<FillData>::Create();
  StyleGroupRef<StrokeData> stroke = StyleGroupRef<StrokeData>::Create();
  StyleGroupRef<StopData> stop = StyleGroupRef<StopData>::Create();
  StyleGroupRef<FilterPaintData> filter_paint = StyleGroupRef<FilterPaintData>::Create();
  StyleGroupRef<GeometryData> geometry = StyleGroupRef<GeometryData>::Create();
  bool operator==(const PaintData& other) const = default;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_GROUPS_H_
