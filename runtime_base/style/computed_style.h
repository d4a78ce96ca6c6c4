// ComputedStyle: the resolved style of one element (or of a part of one). Small enumerations sit
// in four bit-field words; everything else lives in nine groups shared by pointer between styles
// and copied only when a style about to change one does not hold it alone (copy-on-write).
//
//   ComputedStyle* style = ComputedStyle::Create();           // count 1, initial values
//   ComputedStyle* child = ComputedStyle::CreateCopy(*style);  // shares every group
//   child->MutableBox()->margins[kLeftSide] = Length::Fixed(8);  // the box group is copied
//   float size = child->FontSize();
//   ComputedStyle::Release(child);
//   ComputedStyle::Release(style);
//
// A style is counted: Create and CreateCopy give count 1, each further holder calls Retain and
// later Release; the release that takes the count to 0 releases the groups (ReleaseDataGroups)
// and frees the record. Readers use the const group accessors and never copy; writers take the
// Mutable accessor of a group first. A style may also own a DerivedStyleList (the styles of its
// pseudo-elements), never shared, whose entries it releases with itself. Styles and groups belong
// to the thread that made them (the engine's main thread); counts are plain integers.

#ifndef RUNTIME_BASE_STYLE_COMPUTED_STYLE_H_
#define RUNTIME_BASE_STYLE_COMPUTED_STYLE_H_

#include <stdint.h>

#include <utility>

#include "base/check/check.h"
#include "runtime_base/style/style_data_group.h"
#include "runtime_base/style/style_groups.h"
#include "runtime_base/style/style_image_roots.h"
#include "runtime_base/style/style_layers.h"

namespace runtime_base {

class ComputedStyle;

// Writing modes (word 2 bits 27-28).
inline constexpr uint32_t kHorizontalWritingMode = 0;
inline constexpr uint32_t kVerticalRightToLeftWritingMode = 1;
inline constexpr uint32_t kVerticalLeftToRightWritingMode = 2;

// The link state (word 2 bits 17-18) of a style that uses the visited-link colours.
inline constexpr uint32_t kLinkStateVisited = 2;

// Styles derived from one style, counted references with four entries held inline.
class DerivedStyleList {
 public:
  DerivedStyleList() = default;
  DerivedStyleList(const DerivedStyleList&) = delete;
  DerivedStyleList& operator=(const DerivedStyleList&) = delete;
  ~DerivedStyleList() { Clear(); }

  uint32_t size() const { return size_; }
  ComputedStyle* at(uint32_t index) const {
    KILN_CHECK(index < size_, "derived style index in range");
    return data_[index];
  }
  // Adds a reference to `style` (which may be null) at the end.
  void Append(ComputedStyle* style);
  // Releases every entry in order and returns to the inline slots.
  void Clear();
  // Takes entry `index` out (later entries move up one) and releases it.
  void RemoveAt(uint32_t index);

 private:
  ComputedStyle** data_ = inline_;
  uint32_t capacity_ = 4;
  uint32_t size_ = 0;
  ComputedStyle* inline_[4] = {};
};

class ComputedStyle {
 public:
  // A style with count 1 and every group present, holding the initial values.
  static ComputedStyle* Create();
  // A style with count 1, the words of `other` and its groups shared (each gains a reference);
  // derived styles are not copied.
  static ComputedStyle* CreateCopy(const ComputedStyle& other);

  ComputedStyle(const ComputedStyle&) = delete;
  ComputedStyle& operator=(const ComputedStyle&) = delete;

  int32_t count() const { return count_; }
  void Retain() { ++count_; }
  // Drops one reference of `style` (null does nothing); the last one releases its groups and
  // frees it.
  static void Release(ComputedStyle* style);
  // Releases the groups of a style whose count has reached 0, in reverse field order: paint,
  // derived styles, font, inherited extra, extra, box, layer, rectangle, size.
  static void ReleaseDataGroups(ComputedStyle* style);

  // --- The bit-field words ---
  uint32_t word(int index) const { return words_[CheckedWord(index)]; }
  uint32_t Bits(int index, int shift, int width) const {
    return (word(index) >> shift) & ((1u << width) - 1);
  }
  void SetBits(int index, int shift, int width, uint32_t value) {
    uint32_t mask = ((1u << width) - 1) << shift;
    uint32_t& w = words_[CheckedWord(index)];
    w = (w & ~mask) | ((value << shift) & mask);
  }

  // The box kind (display), word 0 bits 26-30.
  uint32_t BoxKind() const { return Bits(0, 26, 5); }
  void SetBoxKind(uint32_t kind) { SetBits(0, 26, 5, kind); }
  uint32_t GetWritingMode() const { return Bits(2, 27, 2); }
  void SetWritingMode(uint32_t mode) { SetBits(2, 27, 2, mode); }
  bool IsHorizontalWritingMode() const { return GetWritingMode() == kHorizontalWritingMode; }
  // The inline direction, word 3 bit 5.
  bool IsRightToLeft() const { return Bits(3, 5, 1) != 0; }
  void SetRightToLeft(bool rtl) { SetBits(3, 5, 1, rtl ? 1 : 0); }
  uint32_t LinkState() const { return Bits(2, 17, 2); }
  void SetLinkState(uint32_t state) { SetBits(2, 17, 2, state); }
  bool UsesVisitedColors() const { return LinkState() == kLinkStateVisited; }
  // Set when a length of the style was converted from a viewport unit (word 3 bit 13) or from
  // the root font size (bit 10), so that viewport and root font changes find it.
  bool UsesViewportUnits() const { return (words_[3] & kUsesViewportUnits) != 0; }
  void SetUsesViewportUnits() { words_[3] |= kUsesViewportUnits; }
  bool UsesRootFontUnits() const { return (words_[3] & kUsesRootFontUnits) != 0; }
  void SetUsesRootFontUnits() { words_[3] |= kUsesRootFontUnits; }

  // --- Groups: readers ---
  const SizeData& size() const { return *size_; }
  const ClipData& rect() const { return *rect_; }
  const LayerData& layers() const { return *layers_; }
  const BoxData& box() const { return *box_; }
  const ExtraData& extra() const { return *extra_; }
  const InheritedExtraData& inherited_extra() const { return *inherited_extra_; }
  const FontData& font() const { return *font_; }
  const PaintData& paint() const { return *paint_; }

  // The group references, for comparing groups by pointer before comparing contents.
  const StyleGroupRef<SizeData>& size_ref() const { return size_; }
  const StyleGroupRef<ClipData>& rect_ref() const { return rect_; }
  const StyleGroupRef<LayerData>& layers_ref() const { return layers_; }
  const StyleGroupRef<BoxData>& box_ref() const { return box_; }
  const StyleGroupRef<ExtraData>& extra_ref() const { return extra_; }
  const StyleGroupRef<InheritedExtraData>& inherited_extra_ref() const { return inherited_extra_; }
  const StyleGroupRef<FontData>& font_ref() const { return font_; }
  const StyleGroupRef<PaintData>& paint_ref() const { return paint_; }

  // --- Groups: writers (copy-on-write) ---
  SizeData* MutableSize() { return SizeData::MutableAccess(&size_); }
  ClipData* MutableRect() { return ClipData::MutableAccess(&rect_); }
  LayerData* MutableLayers() { return LayerData::MutableAccess(&layers_); }
  BoxData* MutableBox() { return BoxData::MutableAccess(&box_); }
  ExtraData* MutableExtra() { return ExtraData::MutableAccess(&extra_); }
  InheritedExtraData* MutableInheritedExtra() {
    return InheritedExtraData::MutableAccess(&inherited_extra_);
  }
  FontData* MutableFont() { return FontData::MutableAccess(&font_); }
  PaintData* MutablePaint() { return PaintData::MutableAccess(&paint_); }

  // --- Frequent reads ---
  // The computed font size in pixels (what font-relative units convert against).
  float FontSize() const { return font_->font.computed_size; }
  const FontSelectionSpec& FontDescription() const { return font_->font; }
  float EffectiveZoom() const { return inherited_extra_->effective_zoom; }
  // The baseline shift of vector-graphics text: kind 0 shifts by the length, 1 is sub, 2 super.
  uint32_t BaselineShiftKind() const { return paint_->filter_paint->baseline_shift_kind; }
  const Length& BaselineShiftLength() const { return paint_->filter_paint->baseline_shift; }
  // The page box: kind 0 auto, 1 landscape, 2 portrait, 3 the explicit size (pixels, unzoomed).
  int32_t PageSizeKind() const { return extra_->page_size_type; }
  std::pair<float, float> PageSize() const { return {extra_->page_width, extra_->page_height}; }
  // text-indent: the length, each-line (the first option) and hanging (the second).
  const Length& TextIndent() const { return inherited_extra_->text_indent; }
  bool TextIndentFirstOption() const { return inherited_extra_->text_indent_first_option; }
  bool TextIndentSecondOption() const { return inherited_extra_->text_indent_second_option; }
  // This element or an ancestor announced that its contents will change.
  bool ChangeHintSubtree() const { return inherited_extra_->change_hint_subtree; }
  // The emphasis marks: the fill (0 filled, 1 open), the mark (0 none, 1 auto, 2 dot .. 6 sesame,
  // 7 the string) and the string of a custom mark.
  uint32_t EmphasisFill() const { return inherited_extra_->emphasis_fill; }
  uint32_t EmphasisMark() const { return inherited_extra_->emphasis_mark; }
  const std::u16string& EmphasisString() const { return inherited_extra_->emphasis_string; }
  // The length of a vertical alignment whose kind says "length" (9).
  const Length& VerticalAlignLength() const { return size_->vertical_align; }
  // The border image's nine-part record (null while it is none).
  const StyleGroupRef<NinePartImage>& ImageFrame() const { return box_->edges.image; }
  // The colour `accent-color` asks for (0xAARRGGBB, the current colour resolved) into `color`;
  // false, leaving `color`, while it is auto.
  bool GetAccentColor(uint32_t* color) const;
  // Whether `color-scheme` lists dark (the controls then draw in a dark palette).
  bool PrefersDarkColorScheme() const;

  // --- Packed widths ---
  // The widths of the border sides (92 top, 67 bottom, 79 left, 84 right), in pixels: 0 while
  // the side's line style draws nothing, whatever its width bits hold.
  float PackedWidth92() const { return box_->edges.edges[kTopSide].UsedWidth(); }
  float PackedWidth67() const { return box_->edges.edges[kBottomSide].UsedWidth(); }
  float PackedWidth79() const { return box_->edges.edges[kLeftSide].UsedWidth(); }
  float PackedWidth84() const { return box_->edges.edges[kRightSide].UsedWidth(); }
  // The column rule's and the outline's widths, truncated to whole pixels. The outline's line
  // style gate is its whole 4-bit field (an outline style of 1 still has a width).
  int32_t PackedWidth116() const {
    return static_cast<int32_t>(extra_->columns->rule.UsedWidth());
  }
  int32_t PackedWidth225() const;

  // The unvisited colours of the outline (222) and the emphasis marks (399).
  PropertyColor StyleColor222() const;
  PropertyColor StyleColor399() const;

  // --- Compare-then-write setters ---
  // Each compares the stored value (read through the shared groups) with the new one and only
  // when they differ calls `field(this)`, which takes copy-on-write access of the groups holding
  // the field and returns its address, and stores the new value. Whether anything was written.
  // Lengths compare by the length rules and are stored with their calculations retained (the
  // old calculation released); floats compare exactly, so a NaN always writes.
  template <typename Field>
  bool SetLengthIfChanged(const Length& stored, const Length& value, Field field) {
    if (stored == value) return false;
    *field(this) = value;
    return true;
  }
  template <typename Number, typename Field>
  bool SetFloatIfChanged(Number stored, Number value, Field field) {
    if (stored == value) return false;
    *field(this) = value;
    return true;
  }
  // The pair of 390 and 391 (the perspective origin), compared by LengthPair::Equals.
  bool SetLengthPairIfChanged(const LengthPair& pair);
  // A colour whose current-colour flag is bit `bit` of a word beside it: `field(this)` returns
  // the writable colour word and flag word.
  template <typename Field>
  bool SetColorIfChanged(const PropertyColor& stored, const PropertyColor& value, uint32_t bit,
                         Field field) {
    if (stored == value) return false;
    auto [color_word, flag_word] = field(this);
    *color_word = value.current_color ? 0 : value.color;
    *flag_word = (*flag_word & ~bit) | (value.current_color ? bit : 0);
    return true;
  }
  // The caret colour (102) and its visited twin: kind 0 auto, 1 current colour, 2 `color`.
  bool SetTriStateColorIfChanged(uint32_t kind, uint32_t color);
  bool SetVisitedTriStateColorIfChanged(uint32_t kind, uint32_t color);

  // --- The initial style ---
  // The process-wide style of initial values, made on the first call by the creator that the
  // style resolver installs (a bare Create() while none is); later calls return the same style.
  static const ComputedStyle& InitialStyle();
  using InitialStyleCreator = ComputedStyle* (*)();
  // Returns the creator it replaces.
  static InitialStyleCreator SetInitialStyleCreator(InitialStyleCreator creator);

  // --- Inheritance ---
  // Shares the inherited groups of `parent` (font, inherited extra, paint) and takes the bits of
  // its words that `inherited_bits` selects; everything else stays.
  void InheritFrom(const ComputedStyle& parent, const uint32_t inherited_bits[4]);
  // Shares the non-inherited groups of `other` (size, rectangle, layers, box, extra) and takes
  // the bits of its words outside `inherited_bits`.
  void CopyNonInheritedFrom(const ComputedStyle& other, const uint32_t inherited_bits[4]);

  // --- Derived styles (owned by this style alone) ---
  const DerivedStyleList* derived_styles() const { return derived_; }
  // The list, made on first use.
  DerivedStyleList* EnsureDerivedStyles();

 private:
  static constexpr uint32_t kUsesRootFontUnits = 1u << 10;
  static constexpr uint32_t kUsesViewportUnits = 1u << 13;

  ComputedStyle() = default;
  ~ComputedStyle() = default;
  static int CheckedWord(int index) {
    KILN_CHECK(index >= 0 && index < 4, "a computed style has four bit-field words");
    return index;
  }

  uint32_t words_[4] = {};
  int32_t count_ = 1;
  StyleGroupRef<SizeData> size_;
  StyleGroupRef<ClipData> rect_;
  StyleGroupRef<LayerData> layers_;
  StyleGroupRef<BoxData> box_;
  StyleGroupRef<ExtraData> extra_;
  StyleGroupRef<InheritedExtraData> inherited_extra_;
  StyleGroupRef<FontData> font_;
  DerivedStyleList* derived_ = nullptr;
  // The root that keeps the images of the style's slots alive (style_image_roots.h).
  GcRootNode* image_root_ = nullptr;
  GcRootNodePool* image_roots_ = nullptr;
  StyleGroupRef<PaintData> paint_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_COMPUTED_STYLE_H_
