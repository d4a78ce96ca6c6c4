/*
 * Maps the type attributes of li, ol and ul to list-style-type declarations, and keeps the items'
 * ordinal state in step with the value, start and reversed attributes. An item holds its own
 * explicit number; an ordered list holds its start and direction, and walks down to its items to
 * mark their numbers stale when either changes. Both sides agree on membership through
 * EnclosingList, which climbs the flat tree, so slot distribution has to be current before a list
 * walks its items. Layout hears of a change only through items that have a box.
 */
#include "engine/html/elements/list_elements.h"

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/html/html_names.h"

namespace engine {
namespace {

// The layout layer's kind of a list item's box.
constexpr int32_t kListItemLayoutKind = 11;

// Looked up once, on first use. The elements below compare attribute names by pointer, so they all
// need this one object.
QualifiedName* TypeAttr() {
  static QualifiedName* const type_attr = AttributeName("type");
  return type_attr;
}

void SetListStyleType(MutablePropertySet* style, int32_t keyword) {
  (void)style->SetExpandingShorthand(
      kPropertyListStyleType, StyleValuePool::Instance().GetIdentifierStyleValue(keyword), false);
}

// Accepts null, so callers can pass GetLayoutNode() directly. An li may also have a box of another
// kind, as when it is styled display: block, and then takes no part in numbering.
bool IsListItemBox(LayoutNode* box) {
  return box != nullptr &&
         DomServices::Current().layout->IsLayoutNodeOfKind(box, kListItemLayoutKind);
}

bool IsListElement(const Node* node) {
  // The HTML check comes before the cast and keeps out elements of other namespaces whose local
  // name happens to be "ol" or "ul".
  if (node == nullptr || !node->IsHtmlElement()) return false;
  const InternedString& name = static_cast<const Element*>(node)->localName();
  return name.string().EqualsCString("ol") || name.string().EqualsCString("ul");
}

// The result in `number` counts only when this returns true; for null or empty text it isn't
// touched, and the record is not dereferenced.
bool ParseInteger(const RefString& text, int32_t* number) {
  if (text.IsNull() || text.IsEmpty()) return false;
  if (text.Is8Bit()) {
    const uint8_t* first = text.record()->Characters8();
    return ParseHtmlInteger(first, first + text.Length(), number);
  }
  const char16_t* first = text.record()->Characters16();
  return ParseHtmlInteger(first, first + text.Length(), number);
}

// An `exact` row is compared with regard to case, because "a" and "A" stand for different
// keywords; the other rows ignore ASCII case.
struct TypeKeyword {
  const char* value;
  bool exact;
  int32_t keyword;
};

// The order matters: the five exact rows must stay in front, since kFirstNamedType is the index of
// "disc", where ul starts and ol stops. Adding an exact row means raising that constant.
constexpr TypeKeyword kListItemTypes[] = {
    {"a", true, kKeywordLowerAlpha},   {"A", true, kKeywordUpperAlpha},
    {"i", true, kKeywordLowerRoman},   {"I", true, kKeywordUpperRoman},
    {"1", true, kKeywordDecimal},      {"disc", false, kKeywordDisc},
    {"circle", false, kKeywordCircle}, {"square", false, kKeywordSquare},
    {"none", false, kKeywordNone}};
// The case-insensitive rows, the only ones a ul knows.
constexpr size_t kFirstNamedType = 5;

// Returns 0 for no match, which callers test as false. From row 0, "DISC" passes the exact rows
// and matches row 5; from row 5, "a" finds nothing and gives 0.
int32_t KeywordOf(const RefString& value, size_t first_row) {
  if (value.IsNull()) return 0;
  for (size_t i = first_row; i < std::size(kListItemTypes); ++i) {
    const TypeKeyword& row = kListItemTypes[i];
    if (row.exact ? value.EqualsCString(row.value) : EqualsIgnoringAsciiCase(value, row.value)) {
      return row.keyword;
    }
  }
  return 0;
}

}  // namespace

// Absent means no CORS. Any present value other than "use-credentials", unknown words included,
// means anonymous.
CorsSettingsMode GetCorsSettingsMode(const RefString& value) {
  if (value.IsNull()) return kCorsSettingsNoCors;
  if (EqualsIgnoringAsciiCase(value, "use-credentials")) return kCorsSettingsUseCredentials;
  return kCorsSettingsAnonymous;
}

int32_t ListItemTypeToKeyword(const RefString& value) { return KeywordOf(value, 0); }

int32_t UnorderedListTypeToKeyword(const RefString& value) {
  return KeywordOf(value, kFirstNamedType);
}

// List items. ------------------------------------------------------------------------------------

ListItemElement* ListItemElement::Create(Document& document) {
  return MakeNode<ListItemElement>(&document);
}

ListItemElement::ListItemElement(Document* document)
    : HtmlElement(GetHtmlNames().li_tag, document) {}

// Must name the same attribute that ApplyPresentationAttributeStyle handles itself; other names
// are left to the base class in both.
bool ListItemElement::IsPresentationAttribute(const QualifiedName* name) const {
  return name == TypeAttr() || HtmlElement::IsPresentationAttribute(name);
}

void ListItemElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                      const RefString& value,
                                                      MutablePropertySet* style) {
  if (name != TypeAttr()) {
    HtmlElement::ApplyPresentationAttributeStyle(name, value, style);
    return;
  }
  // An unknown type adds no declaration, so the item keeps the list-style-type it inherits or gets
  // from other rules.
  if (int32_t keyword = ListItemTypeToKeyword(value)) SetListStyleType(style, keyword);
}

void ListItemElement::OnAttributeChanged(const AttributeChange& change) {
  static QualifiedName* const value_attr = AttributeName("value");
  if (change.name != value_attr) {
    HtmlElement::OnAttributeChanged(change);
    return;
  }
  // Without a list item box the change is not parsed here; AttachLayoutNode reads the stored
  // attribute once there is one.
  if (IsListItemBox(GetLayoutNode())) ParseValue(change.new_value);
}

// Climbs from the item to the nearest ol or ul, through any elements between them. Following the
// flat tree means that an li slotted into an ol inside a shadow tree belongs to that ol. Returns
// null when the climb ends at something that is no element.
Element* ListItemElement::EnclosingList() const {
  const Node* node = this;
  while (true) {
    const Node* next;
    // An ancestor that is a pseudo-element is left through its plain parent, and a shadow root
    // there ends the search.
    if (node->PseudoElementKind() != 0) {
      next = node->parentNode();
      if (next != nullptr && next->IsShadowRoot()) next = nullptr;
    } else {
      next = FlatTreeParent(node);
    }
    if (next == nullptr || !next->IsElementNode()) return nullptr;
    if (IsListElement(next)) return const_cast<Element*>(static_cast<const Element*>(next));
    node = next;
  }
}

void ListItemElement::AttachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) {
  // The base class goes first: the box tested on the next line has to exist by then.
  HtmlElement::AttachLayoutNode(context, below);
  if (!IsListItemBox(GetLayoutNode())) return;
  // Worked out afresh at each attach, in both directions, since the item may have moved into or
  // out of a list since the last one.
  if (EnclosingList() == nullptr) {
    ordinal_flags_ |= kOrdinalNotInList;
  } else {
    ordinal_flags_ &= ~kOrdinalNotInList;
  }
  static QualifiedName* const value_attr = AttributeName("value");
  // Catches up with changes made while there was no box. If the attribute has gone meanwhile, the
  // null text clears the old explicit number.
  ParseValue(GetStoredAttribute(value_attr));
}

void ListItemElement::ParseValue(const RefString& text) {
  int32_t number = 0;
  if (ParseInteger(text, &number)) {
    // Changing value="5" to value="05" parses to the same number, so layout is not disturbed.
    if ((ordinal_flags_ & kOrdinalHasExplicitValue) != 0 && explicit_value_ == number) return;
    ordinal_flags_ |= kOrdinalHasExplicitValue;
    explicit_value_ = number;
    value_ = number;
    ExplicitValueChanged();
    return;
  }
  if ((ordinal_flags_ & kOrdinalHasExplicitValue) == 0) return;
  // Clearing the valid bit as well keeps the former explicit number, still in value_, from passing
  // for the item's computed one.
  ordinal_flags_ &= ~(kOrdinalHasExplicitValue | kOrdinalValueIsValid);
  ExplicitValueChanged();
}

void ListItemElement::ExplicitValueChanged() {
  ++explicit_value_changes_;
  if (LayoutNode* box = GetLayoutNode()) {
    DomServices::Current().layout->ListItemNumberingChanged(box);
  }
}

// Ordered lists. ---------------------------------------------------------------------------------

namespace {

// Calls `visit` with each li of `list` in tree order: the items whose enclosing list it is.
template <typename Visit>
void ForEachItemOf(Element& list, Visit visit) {
  // Walks in preorder without recursion. For a list holding li A, a div with li B, and a ul with
  // li C, it visits A and B and skips the ul's subtree. `visit` must not move or remove the item,
  // because the walk goes on from its child and sibling links.
  Node* node = list.firstChild();
  while (node != nullptr) {
    bool descend = true;
    if (node->IsHtmlElement() && static_cast<Element*>(node)->TagQName() == GetHtmlNames().li_tag) {
      auto* item = static_cast<ListItemElement*>(node);
      // The walk follows node children while EnclosingList follows the flat tree, so an li found
      // here may be slotted into another list and is then left out.
      if (item->EnclosingList() == &list) visit(*item);
    } else if (IsListElement(node)) {
      // A nested list's items are its own.
      descend = false;
    }
    if (descend && node->firstChild() != nullptr) {
      node = node->firstChild();
      continue;
    }
    while (node != &list && node->nextSibling() == nullptr) node = node->parentNode();
    // The climb stops at the list itself, before its siblings are looked at, so the walk never
    // leaves the subtree.
    if (node == &list) return;
    node = node->nextSibling();
  }
}

}  // namespace

OrderedListElement* OrderedListElement::Create(Document& document) {
  return MakeNode<OrderedListElement>(&document);
}

OrderedListElement::OrderedListElement(Document* document)
    : HtmlElement(GetHtmlNames().ol_tag, document) {}

bool OrderedListElement::IsPresentationAttribute(const QualifiedName* name) const {
  return name == TypeAttr() || HtmlElement::IsPresentationAttribute(name);
}

void OrderedListElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                         const RefString& value,
                                                         MutablePropertySet* style) {
  if (name != TypeAttr()) {
    HtmlElement::ApplyPresentationAttributeStyle(name, value, style);
    return;
  }
  // The five exact rows of the item's table.
  for (size_t i = 0; i < kFirstNamedType; ++i) {
    // Rows in this range are all case-sensitive, so `exact` needs no test. type="A" gives
    // upper-alpha, while "disc" matches nothing on an ol.
    if (value.EqualsCString(kListItemTypes[i].value)) {
      SetListStyleType(style, kListItemTypes[i].keyword);
      return;
    }
  }
}

// The number the first item starts from. An explicit start wins even in a reversed list; otherwise
// a plain list starts at 1 and a reversed one at its item count, so three items run 3, 2, 1.
int32_t OrderedListElement::StartConsideringItemCount() {
  if (has_explicit_start()) return start_;
  if (!is_reversed()) return 1;
  if ((flags_ & kItemCountDirty) != 0) {
    int32_t count = 0;
    ForEachItemOf(*this, [&count](ListItemElement&) { ++count; });
    item_count_ = count;
    // Counted again each time: the lists hear of no item coming or going yet.
  }
  return item_count_;
}

void OrderedListElement::OnAttributeChanged(const AttributeChange& change) {
  static QualifiedName* const start_attr = AttributeName("start");
  static QualifiedName* const reversed_attr = AttributeName("reversed");
  if (change.name == start_attr) {
    // Taken before the flags change, since the same function reads them again below for the
    // comparison.
    const int32_t old_start = StartConsideringItemCount();
    int32_t number = 0;
    if (ParseInteger(change.new_value, &number)) {
      flags_ |= kHasExplicitStart;
      start_ = number;
    } else {
      flags_ &= ~kHasExplicitStart;
      start_ = kNoListStart;
    }
    // Adding start="1" to a plain list leaves the effective start at 1, and no item needs a new
    // number.
    if (old_start == StartConsideringItemCount()) return;
    UpdateItemValues();
    return;
  }
  if (change.name == reversed_attr) {
    const bool reversed = !change.new_value.IsNull();
    // Only presence matters, so going from one present value to another changes nothing. A real
    // flip renumbers without comparing starts: with start="5" the first number stays 5, but the
    // direction turns.
    if (reversed == is_reversed()) return;
    if (reversed) {
      flags_ |= kReversed;
    } else {
      flags_ &= ~kReversed;
    }
    UpdateItemValues();
    return;
  }
  HtmlElement::OnAttributeChanged(change);
}

void OrderedListElement::UpdateItemValues() {
  if (GetLayoutNode() == nullptr) return;
  // Must precede the walk: EnclosingList reads the flat tree, which depends on slot assignment.
  UpdateDistribution();
  ++item_updates_;
  ForEachItemOf(*this, [](ListItemElement& item) {
    // Items with their own value keep it whatever the list's start or direction.
    if ((item.ordinal_flags() & kOrdinalHasExplicitValue) != 0) return;
    // The number is marked stale even for an item without a box; only the layout notice needs one.
    item.InvalidateOrdinalValue();
    if (LayoutNode* box = item.GetLayoutNode()) {
      DomServices::Current().layout->ListItemNumberingChanged(box);
    }
  });
}

// Unordered lists. -------------------------------------------------------------------------------

UnorderedListElement* UnorderedListElement::Create(Document& document) {
  return MakeNode<UnorderedListElement>(&document);
}

UnorderedListElement::UnorderedListElement(Document* document)
    : HtmlElement(GetHtmlNames().ul_tag, document) {}

bool UnorderedListElement::IsPresentationAttribute(const QualifiedName* name) const {
  return name == TypeAttr() || HtmlElement::IsPresentationAttribute(name);
}

void UnorderedListElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                           const RefString& value,
                                                           MutablePropertySet* style) {
  if (name != TypeAttr()) {
    HtmlElement::ApplyPresentationAttributeStyle(name, value, style);
    return;
  }
  // The lookup starts at "disc", so type="Square" applies while type="A" on a ul adds no
  // declaration.
  if (int32_t keyword = UnorderedListTypeToKeyword(value)) SetListStyleType(style, keyword);
}

}  // namespace engine
