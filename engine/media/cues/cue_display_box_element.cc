/*
 * Turns computed cue parameters into inline style and picks the layout boxes for cue elements.
 * ApplyDisplayParameters writes position, size and text properties on the element and keeps the
 * snap-to-lines position, which CreateLayoutObject later passes to the CueLayoutBox it makes.
 * CueBoxFactory routes cue boxes to that method and gives overlay containers a block box;
 * InstallCueDisplayBoxes registers it.
 */
#include "engine/media/cues/cue_display_box_element.h"

#include <math.h>

#include <string>

#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/layout/element_box_factories.h"
#include "engine/media/cues/cue_display.h"
#include "engine/media/tracks/cue_overlay_container.h"

namespace engine {
namespace {

QualifiedName* DivisionTag() {
  static QualifiedName* const tag = HtmlTagName("div");
  return tag;
}

// The computed position of a style (word 2, bits 0-2): 1 is relative.
constexpr uint32_t kRelativePosition = 1;

// Writes one value into the set; whether the set changed.
bool Put(MutablePropertySet* style, int32_t property, const StyleValue* value) {
  return style->SetExpandingShorthand(property, value, /*important=*/false);
}

bool PutKeyword(MutablePropertySet* style, int32_t property, int32_t keyword) {
  return Put(style, property, StyleValuePool::Instance().GetIdentifierStyleValue(keyword));
}

bool PutPercent(MutablePropertySet* style, int32_t property, float percent) {
  return Put(
      style, property,
      StyleValuePool::Instance().CreateNumeric(static_cast<double>(percent), kUnitPercentage));
}

// The shift that puts a box that does not snap to lines with its own point at (x, y).
std::string TranslateText(float x, float y) {
  // Percentages in translate refer to the box's own size, while left and top refer to its
  // containing block. With x 50 the left edge starts at 50% and moves back by half the box's
  // width, which centres it there.
  return "translate(" + ScriptNumberText(-static_cast<double>(x)) + "%, " +
         ScriptNumberText(-static_cast<double>(y)) + "%)";
}

LayoutNode* CueBoxFactory(Element& element, const ComputedStyle& style) {
  if (auto* box = dynamic_cast<CueDisplayBoxElement*>(&element)) {
    return box->CreateLayoutObject(&style);
  }
  // The overlay container is a block whatever its display.
  if (dynamic_cast<CueOverlayContainer*>(&element) != nullptr) return new BlockFlowBox(&element);
  return nullptr;
}

}  // namespace

// The array's size includes the terminating null, hence 33 for 32 characters.
static_assert(sizeof(CueDisplayBoxElement::kPartName) == 33, "the part name has 32 characters");

CueDisplayBoxElement* CueDisplayBoxElement::Create(Document& document) {
  CueDisplayBoxElement* box = MakeNode<CueDisplayBoxElement>(&document);
  box->SetShadowPartName(InternedString(kPartName).string());
  return box;
}

CueDisplayBoxElement::CueDisplayBoxElement(Document* document)
    : HtmlElement(DivisionTag(), document) {}

void CueDisplayBoxElement::ApplyDisplayParameters(const CueDisplayParameters& parameters) {
  auto* style = static_cast<MutablePropertySet*>(EnsureMutableInlineStyle());
  if (style != nullptr) {
    // `|=` evaluates its right side even when `changed` is already true, so the later properties
    // are still written; a short-circuiting || would stop at the first change.
    bool changed = false;
    changed |= PutKeyword(style, kPropertyPosition, kKeywordAbsolute);
    changed |= PutKeyword(style, kPropertyUnicodeBidi, kKeywordWebkitPlaintext);
    changed |= PutKeyword(style, kPropertyDirection, parameters.direction);
    changed |= PutKeyword(style, kPropertyWebkitWritingMode, parameters.writing_mode);
    changed |= PutPercent(style, kPropertyTop, parameters.y);
    changed |= PutPercent(style, kPropertyLeft, parameters.x);
    // The size runs along the line: 70 gives width 70% and height auto for horizontal text, width
    // auto and height 70% otherwise.
    if (parameters.writing_mode == kKeywordHorizontalTb) {
      changed |= PutPercent(style, kPropertyWidth, parameters.size);
      changed |= PutKeyword(style, kPropertyHeight, kKeywordAuto);
    } else {
      changed |= PutKeyword(style, kPropertyWidth, kKeywordAuto);
      changed |= PutPercent(style, kPropertyHeight, parameters.size);
    }
    changed |= PutKeyword(style, kPropertyTextAlign, parameters.text_align);
    // NaN marks a cue that does not snap to lines, and it takes isnan to find it because NaN
    // compares unequal even to itself.
    if (isnan(parameters.snap_to_lines_position)) {
      RefString transform;
      std::string text = TranslateText(parameters.x, parameters.y);
      MakeRefStringFromUtf8(&transform, text.data(), text.size());
      changed |=
          (style->ParseAndSetProperty(kPropertyTransform, transform, false, nullptr) & 0x100) != 0;
      changed |= PutKeyword(style, kPropertyWhiteSpace, kKeywordPre);
    }
    // One notification covers the whole batch, and none is sent when no write reported a change.
    if (changed) InlineStyleChanged();
  }
  // Stored even when there is no style to write to; it has to be set before CreateLayoutObject
  // runs for the new box's constructor to receive it.
  snap_to_lines_position_ = parameters.snap_to_lines_position;
}

// A null `style` skips the position test and yields a CueLayoutBox.
LayoutNode* CueDisplayBoxElement::CreateLayoutObject(const ComputedStyle* style) {
  // A cue of a region is placed by the region's flow: the ordinary box does.
  if (style != nullptr && style->Bits(2, 0, 3) == kRelativePosition) return nullptr;
  return new CueLayoutBox(this, snap_to_lines_position_);
}

void InstallCueDisplayBoxes() { AddElementBoxFactory(&CueBoxFactory); }

}  // namespace engine
