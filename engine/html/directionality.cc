/*
 * Finds which way an element's text runs from its content and restyles the element when that
 * answer changes. A content change enters at UpdateDirAutoAncestors, which first asks the computed
 * style whether anything at or above the element is auto, then walks up to the element that sets
 * the direction and rescans its text. An attribute change enters at DirAttributeChanged, which
 * checks the parent before the element itself. Both end by comparing the scan with the direction
 * recorded in the document's state map, and an element without a record is left alone. Style
 * resolution must therefore have called SetStyledDirection before a change here can cause a
 * restyle.
 */
#include "engine/html/directionality.h"

#include <unicode/uchar.h>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/html/html_names.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// Both counters are per thread and are not reset here, so a caller measures by taking the
// difference of two readings.
thread_local uint64_t g_restyle_count = 0;
thread_local uint64_t g_ancestor_visits = 0;

// `text` must be lower case, because only `value` is folded, and only for A to Z. The final length
// check rejects longer values: "autox" matches four letters of "auto", but 4 is not its length 5.
bool EqualsIgnoringCase(const RefString& value, const char* text) {
  uint32_t i = 0;
  for (; text[i] != '\0'; ++i) {
    if (i >= value.Length()) return false;
    char16_t c = value[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + 32);
    if (c != static_cast<unsigned char>(text[i])) return false;
  }
  return i == value.Length();
}

// The direction of the first strong character of `text`; false when it has none.
bool FirstStrong(const RefString& text, int32_t* direction) {
  // Digits, spaces and punctuation are not strong and are passed over, so "12 abc" is decided by
  // the 'a'.
  for (uint32_t i = 0; i < text.Length(); ++i) {
    UChar32 c = text[i];
    // A surrogate pair has to be joined before the lookup, as a lone half is classed as left to
    // right. U+10800, a right-to-left letter, is stored as D802 DC00; read by halves it would give
    // the wrong direction.
    if (U16_IS_LEAD(c) && i + 1 < text.Length() && U16_IS_TRAIL(text[i + 1])) {
      c = U16_GET_SUPPLEMENTARY(c, text[i + 1]);
      ++i;
    }
    UCharDirection kind = u_charDirection(c);
    if (kind == U_LEFT_TO_RIGHT) {
      *direction = kDirectionLeftToRight;
      return true;
    }
    if (kind == U_RIGHT_TO_LEFT || kind == U_RIGHT_TO_LEFT_ARABIC) {
      *direction = kDirectionRightToLeft;
      return true;
    }
  }
  return false;
}

// Compares the tag's local name among HTML elements, so this also holds for a bdi that has a dir
// attribute.
bool IsBdi(const Element& element) {
  return element.HasHtmlTagName(GetHtmlNames().bdi_tag->local_name());
}

// Asks for presence alone: an invalid value such as dir="foo" counts here, though
// IsValidDirectionValue rejects it.
bool HasDirAttribute(const Element& element) {
  return !element.GetStoredAttribute(GetHtmlNames().dir_attr).IsNull();
}

// Whether the content scan passes over `node` and its subtree.
bool SkippedByScan(const Node* node) {
  if (!node->IsElementNode()) return false;
  const auto* element = static_cast<const Element*>(node);
  const HtmlNames& names = GetHtmlNames();
  if (IsBdi(*element) || element->HasHtmlTagName(names.script_tag->local_name()) ||
      element->HasHtmlTagName(names.style_tag->local_name())) {
    return true;
  }
  // An element with a valid dir settles its own direction, so its text must not sway an outer auto
  // element. One with an invalid dir is scanned like any other.
  return IsValidDirectionValue(element->GetStoredAttribute(names.dir_attr));
}

// The next node of a pre-order walk below `root`, skipping `node`'s subtree when asked.
const Node* NextInScan(const Node* node, const Node* root, bool skip_children) {
  if (!skip_children) {
    if (Node* child = FlatTreeFirstChild(node)) return child;
  }
  // Climbs until some ancestor has a next sibling. Stopping at `root` before asking for its
  // sibling keeps the walk from leaking into content after the scanned element.
  while (node != nullptr && node != root) {
    if (Node* next = FlatTreeSibling(node, kFlatTreeNext)) return next;
    node = FlatTreeParent(node, nullptr);
  }
  return nullptr;
}

// Records the new direction along with the mark, so a second change that leads to the same
// direction compares equal and asks for no further restyle.
void Restyle(Element& element, int32_t direction) {
  ++g_restyle_count;
  SetStyledDirection(element, direction);
  element.MarkForStyleRecalc(kNodeLocalStyleChange, "direction from content changed");
}

// The nearest element from `start` up that is bdi or has a dir attribute.
Element* NearestDirectionRoot(Element* start) {
  for (Node* node = start; node != nullptr && node->IsElementNode();
       node = FlatTreeParent(node, nullptr)) {
    ++g_ancestor_visits;
    auto* element = static_cast<Element*>(node);
    // Elements that are not HTML are stepped over, yet they count as visits. The walk ends with
    // null at the first node that is not an element, such as the document.
    if (!element->IsHtmlElement()) continue;
    if (IsBdi(*element) || HasDirAttribute(*element)) return element;
  }
  return nullptr;
}

}  // namespace

bool IsValidDirectionValue(const RefString& value) {
  return EqualsIgnoringCase(value, "ltr") || EqualsIgnoringCase(value, "rtl") ||
         EqualsIgnoringCase(value, "auto");
}

// A bdi is auto by default only while the attribute is absent; with dir="ltr" it is not auto.
bool HasDirAuto(const Element& element) {
  RefString dir = element.GetStoredAttribute(GetHtmlNames().dir_attr);
  if (IsBdi(element) && dir.IsNull()) return true;
  return EqualsIgnoringCase(dir, "auto");
}

int32_t TextDirectionFromContent(const Element& element) {
  // Starts at the first child, so SkippedByScan is never asked about `element` itself. Otherwise a
  // bdi or dir="auto" element would skip its own content.
  const Node* node = FlatTreeFirstChild(&element);
  while (node != nullptr) {
    bool skip = SkippedByScan(node);
    if (!skip && node->IsTextNode()) {
      int32_t direction;
      if (FirstStrong(static_cast<const CharacterData*>(node)->data(), &direction)) {
        return direction;
      }
    }
    node = NextInScan(node, &element, skip);
  }
  return kDirectionLeftToRight;
}

int32_t StyledDirection(const Element& element) {
  Document* document = element.document();
  if (document == nullptr) return -1;
  uint32_t flags = document->user_action_state_map().Flags(&element);
  // The known bit is needed because a clear right-to-left bit alone could mean either left to
  // right or never recorded.
  if ((flags & kElementStateStyledDirectionKnown) == 0) return -1;
  return (flags & kElementStateStyledRightToLeft) != 0 ? kDirectionRightToLeft
                                                       : kDirectionLeftToRight;
}

void SetStyledDirection(Element& element, int32_t direction) {
  Document* document = element.document();
  if (document == nullptr) return;
  UserActionStateMap& map = document->user_action_state_map();
  map.SetFlags(&element, kElementStateStyledDirectionKnown);
  if (direction == kDirectionRightToLeft) {
    map.SetFlags(&element, kElementStateStyledRightToLeft);
  } else if ((map.Flags(&element) & kElementStateStyledRightToLeft) != 0) {
    map.ClearFlags(&element, kElementStateStyledRightToLeft);
  }
}

void RecomputeAutoDirection(Element& element) {
  int32_t direction = TextDirectionFromContent(element);
  int32_t styled = StyledDirection(element);
  // A negative value means no content direction was recorded yet, so there is no earlier style to
  // correct.
  if (styled >= 0 && styled != direction) Restyle(element, direction);
}

void AdjustDirectionAfterChildAttributeChanged(Element& parent) {
  int32_t styled = StyledDirection(parent);
  int32_t direction = TextDirectionFromContent(parent);
  if (styled < 0 || styled == direction) return;
  if (Element* root = NearestDirectionRoot(&parent)) Restyle(*root, direction);
}

bool SelfOrAncestorHasDirAuto(const Element& element) {
  // A child put in since the last style update has no style yet: its parent's tells. (Only one
  // step up, so that a long chain built one element at a time stays linear.)
  // Each style is read once: every insertion asks this.
  const ComputedStyle* style = element.CurrentComputedStyle();
  if (style == nullptr) {
    const ParentNode* parent = element.parentNode();
    if (parent == nullptr || !parent->IsElementNode()) return false;
    style = static_cast<const Element*>(parent)->CurrentComputedStyle();
    if (style == nullptr) return false;
  }
  return style->inherited_extra().self_or_ancestor_has_dir_auto;
}

void UpdateDirAutoAncestors(Element& element) {
  // This constant-time test comes before the walk up and the text scan, so changes outside auto
  // content cost neither.
  if (!SelfOrAncestorHasDirAuto(element)) return;
  if (Element* root = NearestDirectionRoot(&element)) RecomputeAutoDirection(*root);
}

void DirAttributeChanged(HtmlElement& element, const RefString& value) {
  Node* parent = FlatTreeParent(&element, nullptr);
  if (parent == nullptr || !parent->IsElementNode()) {
    if (EqualsIgnoringCase(value, "auto")) RecomputeAutoDirection(element);
    return;
  }
  auto* parent_element = static_cast<Element*>(parent);
  // A changed dir can add this element's text to the parent's scan or take it out, so an auto
  // parent is checked first, whatever the new value is.
  if (parent_element->IsHtmlElement() && SelfOrAncestorHasDirAuto(*parent_element)) {
    AdjustDirectionAfterChildAttributeChanged(*parent_element);
  }
  if (EqualsIgnoringCase(value, "auto")) RecomputeAutoDirection(element);
}

// On a div, "RTL" sets the direction and isolates, while "foo" only isolates. On a bdo, "rtl" sets
// the direction alone, as bdi, bdo and output get no unicode-bidi from the last step.
void ApplyDirPresentation(HtmlElement& element, const RefString& value, MutablePropertySet* style) {
  StyleValuePool& pool = StyleValuePool::Instance();
  auto has_tag = [&](const char* tag) { return element.HasHtmlTagName(InternedString(tag)); };
  if (EqualsIgnoringCase(value, "auto")) {
    // Only the isolation: the direction follows the content, which this set (shared by every
    // element with the same attributes) cannot hold; style resolution adds it. Text controls and
    // preformatted text take each paragraph's direction from its own text.
    int32_t keyword =
        has_tag("textarea") || has_tag("pre") ? kKeywordWebkitPlaintext : kKeywordWebkitIsolate;
    (void)style->SetExpandingShorthand(kPropertyUnicodeBidi, pool.GetIdentifierStyleValue(keyword),
                                       false);
    return;
  }
  if (IsValidDirectionValue(value)) {
    (void)style->ParseAndSetProperty(kPropertyDirection, value, false, nullptr);
  } else if (element.HasHtmlTagName(GetHtmlNames().body_tag->local_name())) {
    // An invalid dir on the body still makes the page left to right.
    (void)style->ParseAndSetProperty(kPropertyDirection, InternedString("ltr").string(), false,
                                     nullptr);
  }
  if (!IsBdi(element) && !has_tag("bdo") && !has_tag("output")) {
    (void)style->SetExpandingShorthand(kPropertyUnicodeBidi,
                                       pool.GetIdentifierStyleValue(kKeywordIsolate), false);
  }
}

RefString DirKeyword(const Element& element) {
  RefString dir = element.GetStoredAttribute(GetHtmlNames().dir_attr);
  // Returns the keyword's own spelling rather than the attribute's, so dir="RTL" reads back as
  // "rtl".
  for (const char* keyword : {"ltr", "rtl", "auto"}) {
    if (EqualsIgnoringCase(dir, keyword)) return InternedString(keyword).string();
  }
  return InternedString("").string();
}

uint64_t DirectionRestyleCount() { return g_restyle_count; }

uint64_t DirectionAncestorVisitCount() { return g_ancestor_visits; }

}  // namespace engine
