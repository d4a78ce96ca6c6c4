/*
 * Translates between style properties and the markup that means the same, such as a `b` element
 * for bold or the `color` attribute of a font element. Two tables, built on first use and kept
 * from then on, pair properties with tags and with attributes. The EditStyle methods walk them to
 * find markup that conflicts with a style, or to take the style an element implies into their own.
 * StyleMarkupDelta::Construct goes the other way: it subtracts what a position already shows,
 * moves what tags can express into its flags and font fields, and writes the rest as CSS text.
 * That order matters, because each extracted property leaves the set before the text is made.
 */
#include "engine/editing/style/style_equivalents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string>

#include "engine/css/computed/font_assembler.h"
#include "engine/css/cssom/computed_style_declaration.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/property_set_serializer.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/position.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/style/edit_style.h"
#include "engine/editing/style/style_comparison.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/open_hash_table.h"

namespace engine {
namespace {

// The names are never freed; they are meant for the statics and tables here, which keep them for
// good.
const InternedString* Name(const char* text) { return new InternedString(text); }

// Guards the casts to StyleValueList below, so it has to be false for null and for a single
// keyword.
bool IsValueList(const StyleValue* value) {
  return value != nullptr &&
         static_cast<uint8_t>(value->value_class()) >= static_cast<uint8_t>(StyleValueClass::kList);
}

RefString AttributeOf(const Element* element, const InternedString* name) {
  return const_cast<Element*>(element)->GetAttributeByName(name->string());
}

bool HasAttribute(const Element* element, const InternedString* name) {
  return const_cast<Element*>(element)->HasAttributeByName(name->string());
}

// The code below recognises the dir attribute by comparing pointers with this one object. A table
// entry for it must therefore use DirAttribute(); a second Name("dir") would not be recognised.
const InternedString* DirAttribute() {
  static const InternedString* const dir = Name("dir");
  return dir;
}

const InternedString* StyleAttribute() {
  static const InternedString* const style = Name("style");
  return style;
}

// Whether the editor of the document's frame writes style as CSS rather than as tags.
bool StylesWithCss(Document* document) {
  // Without a document, a frame or a selection owner the answer is false, which means tags.
  if (document == nullptr || document->frame() == nullptr) return false;
  SelectionOwner* owner = SelectionOwner::Of(*document->frame());
  return owner != nullptr && owner->editor().StyleWithCss();
}

// The legacy size whose table size is nearest to `pixels` (the smaller one on a tie).
int32_t LegacySizeForPixels(int32_t pixels, bool monospace) {
  for (int32_t size = 1; size < 7; ++size) {
    // Legacy sizes 1..7 are the keyword sizes x-small (2) to xxx-large (8).
    float here = FontSizeForKeyword(static_cast<uint32_t>(size + 1), monospace);
    float next = FontSizeForKeyword(static_cast<uint32_t>(size + 2), monospace);
    // The midpoint decides. Were two neighbouring sizes 13 and 16, the limit would be 14.5, so 14
    // gives the smaller and 15 the larger. This needs the size table to rise; zero or negative
    // pixels give 1, and anything past the last midpoint gives 7.
    if (static_cast<float>(pixels) <= (here + next) / 2) return size;
  }
  return 7;
}

// Removes every `keyword` from the list; whether one was there.
bool RemoveKeyword(StyleValueList* list, int32_t keyword) {
  return list->RemoveAll(*StyleValuePool::Instance().GetIdentifierStyleValue(keyword));
}

// A colour as a font element's color attribute reads it: #rrggbb when opaque (the legacy
// attribute parser reads no functional notation), else the CSS text.
RefString FontColourText(uint32_t argb) {
  if ((argb >> 24) == 0xFF) {
    // Eight characters hold the hash, six digits and the terminator. The mask drops the alpha
    // byte, which would otherwise add two digits: 0xFFFF0000 becomes #ff0000.
    char text[8];
    snprintf(text, sizeof(text), "#%06x", argb & 0xFFFFFF);
    RefString out;
    MakeRefString(&out, text);
    return out;
  }
  return StyleValuePool::Instance().GetColorStyleValue(argb)->ToText();
}

}  // namespace

// --- Element equivalents ---

ElementEquivalent::ElementEquivalent(int32_t property, int32_t keyword, const InternedString* tag)
    : property_(property),
      keyword_value_(StyleValuePool::Instance().GetIdentifierStyleValue(keyword)),
      tag_(tag) {}

// An equivalent without a tag matches anything, even a null element; one with a tag needs an HTML
// element of that name.
bool ElementEquivalent::Matches(const Element* element) const {
  if (tag_ == nullptr) return true;
  return element != nullptr && element->HasHtmlTagName(*tag_);
}

bool ElementEquivalent::PropertyPresent(const PropertySet& set) const {
  return set.GetPropertyValue(property_) != nullptr;
}

// The keywords must be identical. A weight held as a number or as another bold keyword does not
// match the `bold` of a `b` element.
bool ElementEquivalent::ValueMatches(const Element* element, const PropertySet& set) const {
  if (!Matches(element)) return false;
  const StyleValue* value = set.GetPropertyValue(property_);
  return value != nullptr && value->IsA(StyleValueClass::kIdentifier) &&
         To<IdentifierStyleValue>(*value).keyword() ==
             To<IdentifierStyleValue>(*keyword_value_).keyword();
}

// Passes the value on as text and never as important; the element plays no part, since the tag
// alone fixes the value.
void ElementEquivalent::AddToStyle(Element*, EditStyle* style) const {
  style->SetProperty(property_, keyword_value_->ToText(), false);
}

TextDecorationEquivalent::TextDecorationEquivalent(int32_t keyword, const InternedString* tag)
    : ElementEquivalent(TextDecorationPropertyId(), keyword, tag) {}

// A style may carry its decorations in either of two properties, and one of them is enough.
bool TextDecorationEquivalent::PropertyPresent(const PropertySet& set) const {
  return set.GetPropertyValue(kPropertyWebkitTextDecorationsInEffect) != nullptr ||
         set.GetPropertyValue(property_) != nullptr;
}

bool TextDecorationEquivalent::ValueMatches(const Element* element, const PropertySet& set) const {
  if (!Matches(element)) return false;
  const StyleValue* value = set.GetPropertyValue(kPropertyWebkitTextDecorationsInEffect);
  // The decorations in effect take precedence, and the ordinary property is read only when they
  // are absent. Containment is enough: a list of underline and line-through matches both `u` and
  // `s`.
  if (value == nullptr) value = set.GetPropertyValue(property_);
  return IsValueList(value) && static_cast<const StyleValueList&>(*value).Contains(*keyword_value_);
}

// --- Attribute equivalents ---

AttributeEquivalent::AttributeEquivalent(int32_t property, const InternedString* tag,
                                         const InternedString* attribute)
    : property_(property), tag_(tag), attribute_(attribute) {}

// A null tag means any element, as for dir, but the attribute itself must be there. Without an
// element nothing matches.
bool AttributeEquivalent::Matches(const Element* element) const {
  if (element == nullptr) return false;
  if (tag_ != nullptr && !element->HasHtmlTagName(*tag_)) return false;
  return HasAttribute(element, attribute_);
}

bool AttributeEquivalent::PropertyPresent(const PropertySet& set) const {
  return set.GetPropertyValue(property_) != nullptr;
}

const StyleValue* AttributeEquivalent::ValueFromElement(const Element* element) const {
  RefString text = AttributeOf(element, attribute_);
  if (text.IsEmpty()) return nullptr;
  // Parsing into a throwaway set applies the property's own CSS grammar to the attribute text.
  // Whatever value the set then holds is the answer, and null means the attribute says nothing
  // usable.
  MutablePropertySet* scratch = MutablePropertySet::Create(kQuirksParserMode);
  scratch->ParseAndSetProperty(property_, text, false, nullptr);
  return scratch->GetPropertyValue(property_);
}

bool AttributeEquivalent::ValueMatches(const Element* element, const PropertySet& set) const {
  // The same object, equal values, or both absent.
  return StyleValue::MembersEqual(ValueFromElement(element), set.GetPropertyValue(property_));
}

void AttributeEquivalent::AddToStyle(Element* element, EditStyle* style) const {
  // An attribute without a usable value leaves the style as it was, so it cannot erase a value
  // already held.
  if (const StyleValue* value = ValueFromElement(element)) {
    style->SetProperty(property_, value->ToText(), false);
  }
}

FontSizeAttributeEquivalent::FontSizeAttributeEquivalent(const InternedString* tag,
                                                         const InternedString* attribute)
    : AttributeEquivalent(kPropertyFontSize, tag, attribute) {}

const StyleValue* FontSizeAttributeEquivalent::ValueFromElement(const Element* element) const {
  // The size attribute holds a legacy number such as `5` or `+1`, not a CSS size, so it bypasses
  // the parser used by the base class.
  int32_t keyword = LegacyFontSizeKeyword(AttributeOf(element, attribute_));
  if (keyword == 0) return nullptr;
  return StyleValuePool::Instance().GetIdentifierStyleValue(keyword);
}

// Built on the first call, because the constructors need the value pool and
// TextDecorationPropertyId. The property id returned at that moment stays in the decoration
// entries. call_once lets concurrent first calls share one list.
const std::vector<const ElementEquivalent*>& ElementEquivalentList() {
  static std::once_flag once;
  static std::vector<const ElementEquivalent*>* list = nullptr;
  std::call_once(once, [] {
    list = new std::vector<const ElementEquivalent*>{
        new ElementEquivalent(kPropertyFontWeight, kKeywordBold, Name("b")),
        new ElementEquivalent(kPropertyFontWeight, kKeywordBold, Name("strong")),
        new ElementEquivalent(kPropertyVerticalAlign, kKeywordSub, Name("sub")),
        new ElementEquivalent(kPropertyVerticalAlign, kKeywordSuper, Name("sup")),
        new ElementEquivalent(kPropertyFontStyle, kKeywordItalic, Name("i")),
        new ElementEquivalent(kPropertyFontStyle, kKeywordItalic, Name("em")),
        new TextDecorationEquivalent(kKeywordUnderline, Name("u")),
        new TextDecorationEquivalent(kKeywordLineThrough, Name("s")),
        new TextDecorationEquivalent(kKeywordLineThrough, Name("strike")),
    };
  });
  return *list;
}

// The dir attribute has two entries, one for direction and one for the embedding, so a single
// attribute can match twice in a walk over this list.
const std::vector<const AttributeEquivalent*>& AttributeEquivalentList() {
  static std::once_flag once;
  static std::vector<const AttributeEquivalent*>* list = nullptr;
  std::call_once(once, [] {
    const InternedString* font = Name("font");
    list = new std::vector<const AttributeEquivalent*>{
        new AttributeEquivalent(kPropertyColor, font, Name("color")),
        new AttributeEquivalent(kPropertyFontFamily, font, Name("face")),
        new FontSizeAttributeEquivalent(font, Name("size")),
        new AttributeEquivalent(kPropertyDirection, nullptr, DirAttribute()),
        new AttributeEquivalent(kPropertyUnicodeBidi, nullptr, DirAttribute()),
    };
  });
  return *list;
}

// Holds string records instead of text, so membership is a lookup by record. It is wider than the
// element table above: tags such as `code` or `cite` are in it without having an equivalent
// property.
const OpenHashTable<InternedStringKeyTraits>& PresentationalTagSet() {
  using TagSet = OpenHashTable<InternedStringKeyTraits>;
  static std::once_flag once;
  static TagSet* tags = nullptr;
  std::call_once(once, [] {
    tags = new TagSet;
    for (const char* tag :
         {"b",      "strong", "i",    "em",      "sub",  "sup",   "u",    "s",
          "strike", "font",   "abbr", "acronym", "big",  "cite",  "code", "del",
          "dfn",    "ins",    "kbd",  "q",       "samp", "small", "tt",   "var"}) {
      tags->Add(InternedString(tag).string().record());
    }
  });
  return *tags;
}

bool IsPresentationalFormattingElement(const Element* element) {
  // The namespace check comes first, because the set knows local names only; an element outside
  // HTML that happens to be named `font` does not count.
  if (element == nullptr || !element->IsHtmlElement()) return false;
  return PresentationalTagSet().Contains(element->localName().string().record());
}

// True when the element carries nothing but editing style. A font element with `color` and `face`
// has two of two attributes accounted for and passes; with `color` and `id` it has one of two and
// fails.
bool IsSpanOrPresentationalEquivalent(Element* element) {
  if (element == nullptr) return false;
  bool candidate = IsSpanTagElement(element);
  if (!candidate) {
    for (const ElementEquivalent* equivalent : ElementEquivalentList()) {
      if (equivalent->tag() != nullptr && equivalent->Matches(element)) {
        candidate = true;
        break;
      }
    }
  }
  uint32_t attributes = element->AttributeCount();
  // Without attributes the tag alone decides: a bare span or `b` passes, while a bare font element
  // does not, having no entry in the element table.
  if (attributes == 0) return candidate;
  uint32_t matched = 0;
  for (const AttributeEquivalent* equivalent : AttributeEquivalentList()) {
    // dir is left uncounted, so an element carrying it ends up with more attributes than matches
    // and is refused.
    if (equivalent->attribute() != DirAttribute() && equivalent->Matches(element)) ++matched;
  }
  if (!candidate && matched == 0) return false;
  if (HasAttribute(element, StyleAttribute())) {
    if (const PropertySet* inline_style = element->InlineStyle()) {
      const std::vector<int32_t>& editing = EditingPropertyList();
      for (uint32_t i = 0; i < inline_style->size(); ++i) {
        int32_t id = inline_style->EntryAt(i).id();
        // One inline property outside the editing list is enough to refuse the element, because it
        // expresses more than editing style.
        if (std::find(editing.begin(), editing.end(), id) == editing.end()) return false;
      }
    }
    // The style attribute counts as one match, however many properties it declares.
    ++matched;
  }
  return matched >= attributes;
}

// --- Conflicts ---

bool EditStyle::ConflictsWithInlineStyle(Element* element, EditStyle* extracted,
                                         std::vector<int32_t>* conflicting) const {
  // Looks for the same properties, not for different values: an inline value equal to the style's
  // still counts. With a null `conflicting` it stops at the first hit and copies nothing to
  // `extracted`; with a list it goes through the whole style.
  if (properties_ == nullptr || element == nullptr) return false;
  const PropertySet* inline_style = element->InlineStyle();
  if (inline_style == nullptr) return false;
  const int32_t decoration = TextDecorationPropertyId();
  for (uint32_t i = 0; i < properties_->size(); ++i) {
    int32_t id = properties_->EntryAt(i).id();
    // A tab span depends on its own white-space value to show the tab, so that property is not
    // reported.
    if (id == kPropertyWhiteSpace && IsTabSpanElement(element)) continue;
    // Inline style declares decorations through the ordinary property, so the style's decorations
    // in effect are checked against that one and reported under its names.
    if (id == kPropertyWebkitTextDecorationsInEffect &&
        inline_style->GetPropertyValue(decoration) != nullptr) {
      if (conflicting == nullptr) return true;
      conflicting->push_back(kPropertyTextDecoration);
      if (IsStyleSwitchOn(StyleSwitch::kTextDecorationLevel3))
        conflicting->push_back(kPropertyTextDecorationLine);
      if (extracted != nullptr) {
        extracted->SetProperty(decoration, inline_style->GetPropertyText(decoration),
                               inline_style->IsImportant(decoration));
      }
      continue;
    }
    if (inline_style->GetPropertyValue(id) == nullptr) continue;
    // An embedding and its direction belong together, so the inline direction is reported along
    // with it. If the style also holds direction, that id appears in the list twice.
    if (id == kPropertyUnicodeBidi &&
        inline_style->GetPropertyValue(kPropertyDirection) != nullptr) {
      if (conflicting == nullptr) return true;
      conflicting->push_back(kPropertyDirection);
    }
    if (conflicting == nullptr) return true;
    conflicting->push_back(id);
    if (extracted != nullptr) {
      extracted->SetProperty(id, inline_style->GetPropertyText(id), inline_style->IsImportant(id));
    }
  }
  // The answer depends on the list holding anything at all, so it should be empty when passed in.
  return conflicting != nullptr && !conflicting->empty();
}

// Stops at the first conflict. For a `b` element and a style that wants normal weight it returns
// true and gives `extracted` the bold the tag implied. With `ignore_equal`, a style that wants
// bold leaves the element alone.
bool EditStyle::ConflictsWithImpliedStyle(Element* element, EditStyle* extracted,
                                          bool ignore_equal) const {
  if (properties_ == nullptr) return false;
  for (const ElementEquivalent* equivalent : ElementEquivalentList()) {
    if (!equivalent->Matches(element) || !equivalent->PropertyPresent(*properties_)) continue;
    if (ignore_equal && equivalent->ValueMatches(element, *properties_)) continue;
    if (extracted != nullptr) equivalent->AddToStyle(element, extracted);
    return true;
  }
  return false;
}

bool EditStyle::ExtractConflictingAttributes(Element* element, bool include_dir,
                                             EditStyle* extracted,
                                             std::vector<const InternedString*>* attribute_names,
                                             int32_t mode) const {
  if (properties_ == nullptr) return false;
  bool found = false;
  // Unlike the element test, this goes through the whole table, because one font element can carry
  // colour, face and size together.
  for (const AttributeEquivalent* equivalent : AttributeEquivalentList()) {
    if (equivalent->attribute() == DirAttribute() && !include_dir) continue;
    if (!equivalent->Matches(element) || !equivalent->PropertyPresent(*properties_)) continue;
    // With mode 1 an attribute that already gives the wanted value stays; with any other mode its
    // presence is enough.
    if (mode == 1 && equivalent->ValueMatches(element, *properties_)) continue;
    if (extracted != nullptr) equivalent->AddToStyle(element, extracted);
    // When the style holds both direction and an embedding, the dir name can be added twice.
    if (attribute_names != nullptr) attribute_names->push_back(equivalent->attribute());
    found = true;
  }
  return found;
}

void EditStyle::MergeInlineAndPresentationalStyle(Element* element) {
  if (element == nullptr) return;
  EditStyle* from_element = Create();
  // Leaves `from_element` with a property set even if no rule matched, which the loop below relies
  // on.
  from_element->MergeMatchedRulesForSerialization(element);
  const PropertySet* inline_style = element->InlineStyle();
  // Inline declarations go over the rules, following the cascade.
  if (inline_style != nullptr) from_element->EnsureProperties()->MergeAndOverride(*inline_style);
  const std::vector<int32_t>& editing = EditingPropertyList();
  MutablePropertySet* kept = MutablePropertySet::Create(kQuirksParserMode);
  // Keeps the editing properties alone, so layout declarations of the element do not reach this
  // style.
  for (int32_t id : editing) {
    int32_t index = from_element->properties()->FindIndex(id);
    if (index >= 0) (void)kept->SetEntry(from_element->properties()->EntryAt(index));
  }
  // Values this style already has win over the element's, which lets a caller merge from the
  // innermost element outwards.
  MergeProperties(kept, kKeepValues);

  // An equivalent adds its value only where neither the inline style nor this style says
  // anything of its property (a decoration counts by its list or the decorations in effect).
  auto absent = [&](const auto* equivalent) {
    // The inline style is asked directly as well, because a property outside the editing list was
    // filtered out above. As this runs after the merge, a rule that gives `b` a normal weight also
    // keeps the tag's bold out.
    return (inline_style == nullptr || !equivalent->PropertyPresent(*inline_style)) &&
           (properties_ == nullptr || !equivalent->PropertyPresent(*properties_));
  };
  for (const ElementEquivalent* equivalent : ElementEquivalentList()) {
    if (equivalent->Matches(element) && absent(equivalent)) equivalent->AddToStyle(element, this);
  }
  for (const AttributeEquivalent* equivalent : AttributeEquivalentList()) {
    // dir is left out here, so direction can come only from rules or inline style.
    if (equivalent->attribute() == DirAttribute()) continue;
    if (equivalent->Matches(element) && absent(equivalent)) equivalent->AddToStyle(element, this);
  }
}

// --- Legacy font sizes ---

int32_t LegacyFontSizeKeyword(const RefString& text) {
  // Reads optional spaces, an optional sign and digits, and ignores what follows: `4px` reads as
  // 4. Text without a digit in that place gives 0, meaning no size.
  uint32_t length = text.Length();
  uint32_t i = 0;
  auto is_space = [](char16_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
  };
  while (i < length && is_space(text[i])) ++i;
  if (i == length) return 0;
  int32_t sign = 0;
  if (text[i] == '+' || text[i] == '-') {
    sign = text[i] == '+' ? 1 : -1;
    ++i;
  }
  if (i == length || text[i] < '0' || text[i] > '9') return 0;
  int32_t number = 0;
  // The limit also prevents overflow: the largest number that can arise is 999999 * 10 + 9. The
  // loop still consumes the remaining digits.
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Digits beyond the seventh cannot change the clamped size.
    if (number < 1000000) number = number * 10 + (text[i] - '0');
  }
  // A signed number counts from 3, the default legacy size: `+2` gives 5, while `-4` gives -1 and
  // is clamped to 1. An unsigned `12` is clamped to 7.
  int32_t size = sign == 0 ? number : 3 + sign * number;
  size = std::clamp(size, 1, 7);
  // Needs the size keywords to have consecutive ids from kKeywordXxSmall, so that 1 lands on
  // x-small and 7 on the xxx-large keyword.
  return kKeywordXxSmall + size;
}

int32_t LegacyFontSizeFromValue(Document*, const StyleValue* value, bool monospace, bool exact) {
  if (value == nullptr) return 0;
  if (value->IsA(StyleValueClass::kNumeric)) {
    const auto& number = To<NumericStyleValue>(*value);
    int32_t unit = number.UnitType();
    // The unit is checked against the known range before it is used to look up a category and a
    // factor. Units outside the length category have no fixed pixel size here and give 0.
    if (unit < kUnitPercentage || unit > kUnitQuirkyEms) return 0;
    if (UnitCategoryOf(unit) != kUnitCategoryLength) return 0;
    // Absolute units become pixels, so 12pt counts as 16.
    double pixels = number.DoubleValue() * ConversionFactorToCanonicalUnit(unit);
    // Clamping does not catch NaN, and converting NaN or an out-of-range double to an integer is
    // undefined, so both steps must come before the cast.
    if (std::isnan(pixels)) return 0;
    pixels = std::clamp(pixels, static_cast<double>(std::numeric_limits<int32_t>::min()),
                        static_cast<double>(std::numeric_limits<int32_t>::max()));
    // The fraction is cut off before the comparison, so 16.9px is treated as 16, even when an
    // exact match is asked for.
    int32_t whole = static_cast<int32_t>(pixels);
    int32_t size = LegacySizeForPixels(whole, monospace);
    // `exact` accepts a size only if the table holds that very number of pixels; otherwise the
    // nearest size is good enough.
    if (exact && FontSizeForKeyword(static_cast<uint32_t>(size + 1), monospace) !=
                     static_cast<float>(whole)) {
      return 0;
    }
    return size;
  }
  if (value->IsA(StyleValueClass::kIdentifier)) {
    int32_t keyword = To<IdentifierStyleValue>(*value).keyword();
    // The reverse of the mapping in LegacyFontSizeKeyword: x-small gives 1. The range starts above
    // xx-small, which has no legacy number and gives 0.
    if (keyword >= kKeywordXSmall && keyword <= kKeywordWebkitXxxLarge)
      return keyword - kKeywordXxSmall;
  }
  return 0;
}

int32_t EditStyle::LegacyFontSize(Document* document) const {
  if (properties_ == nullptr) return 0;
  const StyleValue* value = properties_->GetPropertyValue(kPropertyFontSize);
  if (value == nullptr ||
      !(value->IsA(StyleValueClass::kNumeric) || value->IsA(StyleValueClass::kIdentifier))) {
    return 0;
  }
  // Asks for the nearest size, so any usable length gets a number from 1 to 7, whereas
  // ExtractTextStyles insists on an exact one.
  return LegacyFontSizeFromValue(document, value, monospace(), false);
}

// --- The change a style makes ---

void ReduceDecorationsForStyleChange(MutablePropertySet* set) {
  if (set == nullptr) return;
  const int32_t decoration = TextDecorationPropertyId();
  // The decorations in effect replace the ordinary property and then disappear, so the result
  // speaks of decorations in one place. An empty text clears the ordinary property too.
  if (const StyleValue* in_effect = set->GetPropertyValue(kPropertyWebkitTextDecorationsInEffect)) {
    RefString text = in_effect->ToText();
    if (text.IsEmpty()) {
      set->RemoveProperty(decoration, nullptr);
    } else {
      set->ParseAndSetProperty(decoration, text, false, nullptr);
    }
    set->RemoveProperty(kPropertyWebkitTextDecorationsInEffect, nullptr);
  }
  // Checked last, so it also covers the value just parsed. What is not a list names no lines to
  // add, so it is dropped.
  const StyleValue* value = set->GetPropertyValue(decoration);
  if (value != nullptr && !IsValueList(value)) set->RemoveProperty(decoration, nullptr);
}

ComputedStyleDeclaration* ComputedDeclarationAtPosition(const Position& position) {
  Node* anchor = position.AnchorNode();
  if (anchor == nullptr) return nullptr;
  // A text node has no computed declaration of its own to ask for here, so its parent element
  // answers for it.
  Node* element = anchor->IsElementNode() ? anchor : anchor->parentElement();
  return element != nullptr ? ComputedDeclarationOfNode(element) : nullptr;
}

// Each early return hands back a change with nothing in it: no style, no document with a frame, or
// no computed style at the position.
StyleMarkupDelta StyleMarkupDelta::Construct(const EditStyle* style, const Position& position) {
  StyleMarkupDelta change;
  if (style == nullptr || style->properties() == nullptr) return change;
  Node* anchor = position.AnchorNode();
  Document* document = anchor != nullptr ? anchor->document() : nullptr;
  if (document == nullptr || document->frame() == nullptr) return change;
  ComputedStyleDeclaration* declaration = ComputedDeclarationAtPosition(position);
  if (declaration == nullptr) return change;
  // The difference is a new set, so the steps below can take it apart without altering `style`.
  MutablePropertySet* left =
      PropertiesDifferentFromComputed(*style->properties(), StyleValueSource(declaration));
  // Has to run before ExtractTextStyles, which looks for decorations only in the ordinary
  // property.
  ReduceDecorationsForStyleChange(left);
  if (!StylesWithCss(document)) {
    ExtractTextStyles(&change, document, left, declaration->IsMonospaceFont());
  }
  // A tab span, or the text in one, already has the white-space it needs, and a new value would
  // disturb the tab.
  if (IsTabSpanElement(anchor) || IsTabSpanTextNode(anchor)) {
    left->RemoveProperty(kPropertyWhiteSpace, nullptr);
  }
  if (left->GetPropertyValue(kPropertyUnicodeBidi) != nullptr &&
      style->properties()->GetPropertyValue(kPropertyDirection) == nullptr) {
    // The style says nothing of the direction, so none goes with the embedding.
    left->RemoveProperty(kPropertyDirection, nullptr);
  }
  // Serialised last, so what has become a flag or font field is not stated a second time in the
  // CSS.
  change.css_text = PropertySetSerializer(*left).AsText();
  return change;
}

void StyleMarkupDelta::ExtractTextStyles(StyleMarkupDelta* change, Document* document,
                                         MutablePropertySet* set, bool monospace) {
  // Each property that a tag or font attribute can express is recorded in `change` and taken out
  // of `set`; whatever stays in `set` goes out as CSS.
  if (change == nullptr || set == nullptr) return;
  // Only the `bold` keyword becomes a tag. Other weights, numeric ones included, stay in the CSS.
  if (IdentifierOfProperty(set, kPropertyFontWeight) == kKeywordBold) {
    set->RemoveProperty(kPropertyFontWeight, nullptr);
    change->bold = 1;
  }
  int32_t font_style = IdentifierOfProperty(set, kPropertyFontStyle);
  // Oblique has no tag of its own and is recorded as italic.
  if (font_style == kKeywordItalic || font_style == kKeywordOblique) {
    set->RemoveProperty(kPropertyFontStyle, nullptr);
    change->italic = 1;
  }

  const int32_t decoration = TextDecorationPropertyId();
  const StyleValue* decorations = set->GetPropertyValue(decoration);
  if (IsValueList(decorations)) {
    // Works on a copy because the value may be shared. Underline and line-through become flags,
    // and another decoration such as overline stays in the list, which is written back or, when
    // empty, removed.
    StyleValueList* copy = static_cast<const StyleValueList&>(*decorations).Copy();
    if (RemoveKeyword(copy, kKeywordUnderline)) change->underline = 1;
    if (RemoveKeyword(copy, kKeywordLineThrough)) change->line_through = 1;
    SetTextDecorationListProperty(set, decoration, *copy, set->IsImportant(decoration));
  }

  // The two alignments exclude each other, so at most one flag is set here. Other values, such as
  // `middle`, remain in the CSS.
  int32_t alignment = IdentifierOfProperty(set, kPropertyVerticalAlign);
  if (alignment == kKeywordSub) {
    set->RemoveProperty(kPropertyVerticalAlign, nullptr);
    change->subscript = 1;
  } else if (alignment == kKeywordSuper) {
    set->RemoveProperty(kPropertyVerticalAlign, nullptr);
    change->superscript = 1;
  }

  if (const StyleValue* colour = set->GetPropertyValue(kPropertyColor)) {
    change->font_colour = FontColourText(ColourOfStyleValue(colour));
    set->RemoveProperty(kPropertyColor, nullptr);
  }

  RefString family = set->GetPropertyText(kPropertyFontFamily);
  if (!family.IsEmpty()) {
    // The face attribute takes bare family names, so the CSS double quotes are left out: `"Courier
    // New", monospace` becomes `Courier New, monospace`.
    std::u16string face;
    for (uint32_t i = 0; i < family.Length(); ++i) {
      if (family[i] != u'"') face.push_back(family[i]);
    }
    change->font_face = MakeRefString16(face.data(), static_cast<uint32_t>(face.size()));
  }
  set->RemoveProperty(kPropertyFontFamily, nullptr);

  if (const StyleValue* size = set->GetPropertyValue(kPropertyFontSize)) {
    if (size->IsA(StyleValueClass::kNumeric) || size->IsA(StyleValueClass::kIdentifier)) {
      // An exact match is needed, because a font tag with the nearest size would change how the
      // text looks. A size without an exact number stays in the CSS.
      int32_t legacy = LegacyFontSizeFromValue(document, size, monospace, true);
      if (legacy != 0) {
        // A non-zero legacy size is between 1 and 7, so one digit is enough.
        char digit[2] = {static_cast<char>('0' + legacy), 0};
        MakeRefString(&change->font_size, digit);
        set->RemoveProperty(kPropertyFontSize, nullptr);
      }
    } else {
      // A size that is neither a number nor a keyword goes into neither the font size nor the CSS.
      set->RemoveProperty(kPropertyFontSize, nullptr);
    }
  }
}

}  // namespace engine
