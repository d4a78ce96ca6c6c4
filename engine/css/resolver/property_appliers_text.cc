// The appliers of text and inline layout: the text indent, the colour, the cursor, the direction,
// writing mode and orientation, vertical alignment, emphasis marks, the caret colour and text
// alignment.

#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/check/check.h"
#include "engine/css/resolver/pending_style_resources.h"
#include "engine/css/resolver/property_applier_groups.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/computed_image.h"
#include "engine/css/values/document_link_colors.h"
#include "engine/dom/nodes/document.h"
#include "runtime_base/style/style_group_access.h"

namespace engine {
namespace style_appliers {

// Stores the text indent and its two keyword flags, each only when it changes.
void SetTextIndent(ComputedStyle& style, const Length& length, bool each_line, bool hanging) {
  if (style.TextIndent() == length && style.TextIndentFirstOption() == each_line &&
      style.TextIndentSecondOption() == hanging) {
    return;
  }
  runtime_base::InheritedExtraData* inherited = style.MutableInheritedExtra();
  inherited->text_indent = length;
  inherited->text_indent_first_option = each_line;
  inherited->text_indent_second_option = hanging;
}

void ApplyInitialTextIndent(StyleResolutionState& state) {
  SetTextIndent(S(state), Length::Fixed(0), false, false);
}

void ApplyInheritTextIndent(StyleResolutionState& state) {
  const ComputedStyle& parent = *state.parent_style();
  SetTextIndent(S(state), parent.TextIndent(), parent.TextIndentFirstOption(),
                parent.TextIndentSecondOption());
}

// text-indent: a length, or a list of the length and the each-line and hanging keywords. A list
// without a length indents by 0; a later length replaces an earlier one.
void ApplyValueTextIndent(StyleResolutionState& state, const StyleValue* value) {
  const StyleValue* single[1] = {value};
  std::span<const StyleValue* const> items(single);
  std::vector<const StyleValue*> listed;
  if (value != nullptr && value->IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    for (uint32_t i = 0; i < list.size(); ++i) listed.push_back(list.item(i));
    items = listed;
  }
  Length length = Length::Fixed(0);
  bool each_line = false;
  bool hanging = false;
  for (const StyleValue* item : items) {
    if (item == nullptr) continue;
    const int32_t keyword = KeywordOf(item);
    if (keyword == kKeywordEachLine) {
      each_line = true;
    } else if (keyword == kKeywordHanging) {
      hanging = true;
    } else if (keyword == 0) {
      Length read;
      if (!ToLength(state, item, &read) || read.IsAuto() || read.IsNone()) return;
      length = read;
    }
  }
  SetTextIndent(S(state), length, each_line, hanging);
}

// --- The hand-written appliers of keyword and flag fields ---

void ApplyInitialColor(StyleResolutionState& state) {
  SetColorFor(state, runtime_base::kBlackColor);
}

// Both link modes take the parent's regular colour.
void ApplyInheritColor(StyleResolutionState& state) {
  SetColorFor(state, state.parent_style()->font().color);
}

void ApplyValueColor(StyleResolutionState& state, const StyleValue* value) {
  const int32_t keyword = KeywordOf(value);
  if (keyword == kKeywordCurrentcolor) {
    if (state.parent_style() != nullptr) return ApplyInheritColor(state);
    return ApplyInitialColor(state);
  }
  // The link keywords take the document's link colours, which the body's link attributes change:
  // a style that used them is the element's own, never reused by the matched-style cache or
  // shared with a sibling.
  if ((keyword == kKeywordWebkitLink || keyword == kKeywordWebkitActivelink) &&
      state.document() != nullptr) {
    SetStyleFlag(state.style(), kUniqueStyleFlag, true);
    const bool visited = state.context().link_state == kInsideVisitedLink;
    SetColorFor(state, DocumentLinkColors::Of(*state.document())
                           .ResolveColorValue(*value, S(state).font().color, visited));
    return;
  }
  uint32_t color = 0;
  bool current = false;
  if (ResolveColor(value, S(state).font().color, &color, &current)) SetColorFor(state, color);
}

// Cursor kinds are the keyword field's stored values; the two legacy grab keywords store 32 and
// 33 through its aliases.
uint32_t CursorKindForKeyword(int32_t keyword) {
  uint32_t stored = 0;
  return KeywordFieldFor(kPropertyCursor)->StoredValueOf(keyword, &stored) ? stored : 0;
}

void SetCursorImages(ComputedStyle& style,
                     runtime_base::StyleGroupRef<runtime_base::CursorImages> images) {
  if (style.inherited_extra().cursor_images == images) return;
  style.MutableInheritedExtra()->cursor_images = std::move(images);
}

uint32_t CursorKind(const ComputedStyle& style) {
  return ReadKeywordField(*KeywordFieldFor(kPropertyCursor), style);
}
uint32_t ResizeKind(const ComputedStyle& style) {
  return ReadKeywordField(*KeywordFieldFor(kPropertyResize), style);
}
uint32_t TextOrientationKind(const ComputedStyle& style) {
  return ReadKeywordField(*KeywordFieldFor(kPropertyTextOrientation), style);
}

void ApplyInitialCursor(StyleResolutionState& state) {
  SetCursorImages(*state.style(), {});
  WriteKeywordField(*KeywordFieldFor(kPropertyCursor), state.style(), 0);
}

void ApplyInheritCursor(StyleResolutionState& state) {
  WriteKeywordField(*KeywordFieldFor(kPropertyCursor), state.style(),
                    CursorKind(*state.parent_style()));
  SetCursorImages(*state.style(), state.parent_style()->inherited_extra().cursor_images);
}

// A list of cursor images ends with a keyword; the keyword gives the kind and each image, with
// its hot spot, is kept in order (its placeholder loads once the cascade is done).
void ApplyValueCursor(StyleResolutionState& state, const StyleValue* value) {
  uint32_t kind = 0;
  runtime_base::StyleGroupRef<runtime_base::CursorImages> images;
  if (value->IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    for (uint32_t i = 0; i < list.size(); ++i) {
      const StyleValue* item = list.item(i);
      if (item == nullptr) continue;
      if (!item->IsA(StyleValueClass::kCursorImage)) {
        kind = CursorKindForKeyword(KeywordOf(item));
        continue;
      }
      const auto& cursor = To<CursorImageValue>(*item);
      if (cursor.image() == nullptr) continue;
      const ComputedImage* image =
          state.pending_resources().GetStyleImage(kPropertyCursor, *cursor.image());
      if (image == nullptr) continue;
      if (!images) images = runtime_base::StyleGroupRef<runtime_base::CursorImages>::Create();
      runtime_base::CursorImages::MutableAccess(&images)->entries.push_back(
          {ToImageSlot(image), cursor.has_hot_spot(), cursor.x(), cursor.y()});
    }
  } else {
    kind = CursorKindForKeyword(KeywordOf(value));
  }
  SetCursorImages(*state.style(), std::move(images));
  WriteKeywordField(*KeywordFieldFor(kPropertyCursor), state.style(), kind);
}

// Right-to-left for "rtl", left-to-right for any other keyword.
void ApplyValueInlineDirection(StyleResolutionState& state, const StyleValue* value) {
  if (KeywordOf(value) == 0) return;
  WriteKeywordAndRaiseFontFlag(state, kPropertyDirection, KeywordOf(value) == kKeywordRtl ? 1 : 0);
}

// "auto" resizes nothing unless settings ask elements to be resizable by default (no settings
// ask it here).
void ApplyValueResizeKind(StyleResolutionState& state, const StyleValue* value) {
  uint32_t stored = 0;
  KeywordFieldFor(kPropertyResize)->StoredValueOf(KeywordOf(value), &stored);
  WriteKeywordField(*KeywordFieldFor(kPropertyResize), state.style(), stored);
}

void ApplyValueWritingMode(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  uint32_t stored = 0;
  if (!KeywordFieldFor(id)->StoredValueOf(KeywordOf(value), &stored)) return;
  WriteKeywordAndRaiseFontFlag(state, id, stored);
}

void ApplyValueTextOrientation(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  uint32_t stored = 0;
  if (!KeywordFieldFor(id)->StoredValueOf(KeywordOf(value), &stored)) return;
  WriteKeywordAndRaiseFontFlag(state, id, stored);
}

// Vertical-align kinds: baseline .. text-bottom 0-5, 6 the other keywords (middle), bottom 7,
// the legacy baseline-middle 8, and 9 for a length.
uint32_t VerticalAlignKindForKeyword(int32_t keyword) {
  if (keyword >= kKeywordBaseline && keyword <= kKeywordTextBottom) {
    return static_cast<uint32_t>(keyword - kKeywordBaseline);
  }
  if (keyword == kKeywordBottom) return 7;
  if (keyword == kKeywordWebkitBaselineMiddle) return 8;
  return 6;
}

void SetVerticalAlignLength(ComputedStyle* style, const Length& length) {
  if (!(style->VerticalAlignLength() == length)) style->MutableSize()->vertical_align = length;
  SetVerticalAlignKind(style, 9);
}

void ApplyInheritVerticalAlign(StyleResolutionState& state) {
  const ComputedStyle& parent = *state.parent_style();
  if (VerticalAlignKind(parent) == 9) {
    return SetVerticalAlignLength(state.style(), parent.VerticalAlignLength());
  }
  SetVerticalAlignKind(state.style(), VerticalAlignKind(parent));
}

void ApplyValueVerticalAlign(StyleResolutionState& state, const StyleValue* value) {
  if (int32_t keyword = KeywordOf(value); keyword != 0) {
    return SetVerticalAlignKind(state.style(), VerticalAlignKindForKeyword(keyword));
  }
  Length length;
  if (ToLength(state, value, &length)) SetVerticalAlignLength(state.style(), length);
}

// The emphasis mark of a shape keyword: dot 2, circle 3, double-circle 4, triangle 5, sesame 6;
// none and every other keyword 0.
uint32_t EmphasisMarkForKeyword(int32_t keyword) {
  switch (keyword) {
    case kKeywordCircle:
      return 3;
    case kKeywordDot:
      return 2;
    case kKeywordDoubleCircle:
      return 4;
    case kKeywordTriangle:
      return 5;
    case kKeywordSesame:
      return 6;
    default:
      return 0;
  }
}

bool SetEmphasisFill(ComputedStyle* style, uint32_t fill) {
  if (style->EmphasisFill() == fill) return false;
  style->MutableInheritedExtra()->emphasis_fill = static_cast<uint8_t>(fill & 1u);
  return true;
}

bool SetEmphasisMark(ComputedStyle* style, uint32_t mark) {
  if (style->EmphasisMark() == mark) return false;
  style->MutableInheritedExtra()->emphasis_mark = static_cast<uint8_t>(mark & 7u);
  return true;
}

void SetEmphasisString(ComputedStyle* style, const std::u16string& text) {
  if (style->EmphasisString() != text) {
    style->MutableInheritedExtra()->emphasis_string = text;
  }
}

void ApplyInitialEmphasis(StyleResolutionState& state) {
  SetEmphasisFill(state.style(), 0);
  SetEmphasisMark(state.style(), 0);
  SetEmphasisString(state.style(), std::u16string());
}

// The parent's mark, with auto stored as the shape it stands for in the parent's writing mode
// (a dot across horizontal lines, sesame down vertical ones).
void ApplyInheritEmphasis(StyleResolutionState& state) {
  const ComputedStyle& parent = *state.parent_style();
  uint32_t mark = parent.EmphasisMark();
  if (mark == 1) mark = parent.IsHorizontalWritingMode() ? 2 : 6;
  SetEmphasisFill(state.style(), parent.EmphasisFill());
  SetEmphasisMark(state.style(), mark);
  SetEmphasisString(state.style(), parent.EmphasisString());
}

// none, a fill alone (the shape auto), a shape alone (filled), both in a list, or a string.
void ApplyValueEmphasis(StyleResolutionState& state, const StyleValue* value) {
  ComputedStyle* style = state.style();
  if (value->IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    KILN_CHECK(list.size() >= 2, "an emphasis list holds a fill and a shape");
    for (uint32_t i = 0; i < 2; ++i) {
      const int32_t keyword = KeywordOf(list.item(i));
      if (keyword == kKeywordFilled || keyword == kKeywordOpen) {
        SetEmphasisFill(style, keyword == kKeywordOpen ? 1 : 0);
      } else {
        SetEmphasisMark(style, EmphasisMarkForKeyword(keyword));
      }
    }
    return SetEmphasisString(style, std::u16string());
  }
  if (value->IsA(StyleValueClass::kString)) {
    const RefString& text = To<StringStyleValue>(*value).text();
    std::u16string mark;
    for (uint32_t i = 0; i < text.Length(); ++i) mark.push_back(text[i]);
    SetEmphasisFill(style, 0);
    SetEmphasisMark(style, 7);
    return SetEmphasisString(style, mark);
  }
  SetEmphasisString(style, std::u16string());
  const int32_t keyword = KeywordOf(value);
  if (keyword == kKeywordFilled || keyword == kKeywordOpen) {
    SetEmphasisFill(style, keyword == kKeywordOpen ? 1 : 0);
    SetEmphasisMark(style, 1);
    return;
  }
  SetEmphasisFill(style, 0);
  SetEmphasisMark(style, EmphasisMarkForKeyword(keyword));
}

// The caret colour as an auto colour: auto (kind 0), the current colour (1) or a colour (2),
// stored per link mode.
void ApplyInheritCaretColor(StyleResolutionState& state) {
  WriteCaretColor(state, CaretColor(*state.parent_style()));
}

void ApplyValueCaretColor(StyleResolutionState& state, const StyleValue* value) {
  if (KeywordOf(value) == kKeywordAuto) {
    return WriteCaretColor(state, AutoColor{0, 0});
  }
  uint32_t color = 0;
  bool current = false;
  if (!ResolveColor(value, 0, &color, &current)) return;
  WriteCaretColor(state, current ? AutoColor{1, 0} : AutoColor{2, color});
}

// Baseline shifts: a length (kind 0), sub (1) or super (2); "baseline" is a zero length.
void SetBaselineShift(ComputedStyle* style, uint32_t kind, const Length* length) {
  const runtime_base::FilterPaintData& stored = *style->paint().filter_paint;
  if (stored.baseline_shift_kind == kind &&
      (length == nullptr || stored.baseline_shift == *length)) {
    return;
  }
  runtime_base::FilterPaintData* data =
      runtime_base::StyleDataRef::AccessRecord9d(style->MutablePaint());
  data->baseline_shift_kind = static_cast<uint8_t>(kind);
  if (length != nullptr) data->baseline_shift = *length;
}

void ApplyInitialBaselineShift(StyleResolutionState& state) {
  const Length zero = Length::Fixed(0);
  SetBaselineShift(state.style(), 0, &zero);
}

// The parent's kind, and its length when the length is what applies.
void ApplyInheritBaselineShift(StyleResolutionState& state) {
  const ComputedStyle& parent = *state.parent_style();
  SetBaselineShift(state.style(), parent.BaselineShiftKind(),
                   parent.BaselineShiftKind() == 0 ? &parent.BaselineShiftLength() : nullptr);
}

// sub and super keep the length as it was; another keyword changes nothing.
void ApplyValueBaselineShift(StyleResolutionState& state, const StyleValue* value) {
  switch (KeywordOf(value)) {
    case kKeywordBaseline: {
      const Length zero = Length::Fixed(0);
      return SetBaselineShift(state.style(), 0, &zero);
    }
    case kKeywordSub:
      return SetBaselineShift(state.style(), 1, nullptr);
    case kKeywordSuper:
      return SetBaselineShift(state.style(), 2, nullptr);
    case 0:
      break;
    default:
      return;
  }
  Length length;
  if (ToLength(state, value, &length)) SetBaselineShift(state.style(), 0, &length);
}

// An app region: drag (1) or no-drag (2); the document then keeps its regions up to date. none
// is the initial value (no region).
void ApplyValueRegionKind(StyleResolutionState& state, const StyleValue* value) {
  const int32_t keyword = KeywordOf(value);
  if (keyword == 0) return;
  const KeywordField& field = *KeywordFieldFor(kPropertyWebkitAppRegion);
  if (keyword == kKeywordNone) return WriteKeywordField(field, state.style(), field.initial);
  WriteKeywordField(field, state.style(), keyword == kKeywordDrag ? 1 : 2);
  if (state.document() != nullptr) state.document()->set_has_app_regions();
}

// The alignment kinds of the keywords left .. -webkit-center (0-6) and end (8); 7 (start) for
// every other keyword.
uint32_t TextAlignKindForKeyword(int32_t keyword) {
  if (keyword >= kKeywordLeft && keyword <= kKeywordWebkitCenter) {
    return static_cast<uint32_t>(keyword - kKeywordLeft);
  }
  return keyword == kKeywordEnd ? 8 : 7;
}

void ApplyValueTextAlign(StyleResolutionState& state, const StyleValue* value) {
  const ComputedStyle* parent = state.parent_style();
  uint32_t parent_kind = parent != nullptr ? TextAlignKind(*parent) : 7;
  bool parent_ltr = parent == nullptr || !parent->IsRightToLeft();
  int32_t keyword = KeywordOf(value);
  uint32_t kind = 7;
  if (keyword != 0 && keyword != kKeywordWebkitMatchParent) {
    if (keyword == kKeywordInternalCenter && parent_kind != 7) {
      kind = parent_kind;
    } else if (keyword == kKeywordWebkitAuto) {
      kind = 7;
    } else if (keyword == kKeywordInternalCenter) {
      kind = 2;
    } else {
      kind = TextAlignKindForKeyword(keyword);
    }
  } else if (parent_kind == 7) {
    kind = parent_ltr ? 0 : 1;
  } else if (parent_kind == 8) {
    kind = parent_ltr ? 1 : 0;
  } else {
    kind = parent_kind;
  }
  SetTextAlignKind(state.style(), kind);
}

}  // namespace style_appliers
}  // namespace engine
