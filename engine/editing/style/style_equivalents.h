// Style equivalents: the presentational elements and attributes whose meaning is a style (a b
// element means bold, a font element's color attribute a text colour), the tests built on them
// (whether an element carries only removable formatting, whether its markup conflicts with a
// style about to be applied), the legacy font sizes 1 to 7, and StyleMarkupDelta, a style turned
// into the CSS text and the presentational tags and font attributes an edit writes for it.
//
//   StyleMarkupDelta change = StyleMarkupDelta::Construct(style, position);
//   if (change.bold) ...   // wrap in b; change.css_text holds what is left as inline style
//
// The equivalent lists and the tag set are built once per process and live for it. Everything
// else runs on the document's thread.

#ifndef ENGINE_EDITING_STYLE_STYLE_EQUIVALENTS_H_
#define ENGINE_EDITING_STYLE_STYLE_EQUIVALENTS_H_

#include <stdint.h>

#include <vector>

#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"

namespace engine {

class ComputedStyleDeclaration;
class Document;
class Element;
class InternedString;
class MutablePropertySet;
class Position;
class PropertySet;
class EditStyle;
class StyleValue;

// A presentational element whose tag means one keyword of one property.
class ElementEquivalent {
 public:
  // `tag` null: any element.
  ElementEquivalent(int32_t property, int32_t keyword, const InternedString* tag);
  virtual ~ElementEquivalent() = default;

  int32_t property() const { return property_; }
  const StyleValue* keyword_value() const { return keyword_value_; }
  const InternedString* tag() const { return tag_; }

  virtual bool Matches(const Element* element) const;
  virtual bool PropertyPresent(const PropertySet& set) const;
  virtual bool ValueMatches(const Element* element, const PropertySet& set) const;
  virtual void AddToStyle(Element* element, EditStyle* style) const;

 protected:
  int32_t property_;
  const StyleValue* keyword_value_;
  const InternedString* tag_;
};

// u, s and strike: one keyword of the decoration list.
class TextDecorationEquivalent final : public ElementEquivalent {
 public:
  TextDecorationEquivalent(int32_t keyword, const InternedString* tag);
  bool PropertyPresent(const PropertySet& set) const override;
  bool ValueMatches(const Element* element, const PropertySet& set) const override;
};

// An attribute whose value is a value of one property.
class AttributeEquivalent {
 public:
  AttributeEquivalent(int32_t property, const InternedString* tag, const InternedString* attribute);
  virtual ~AttributeEquivalent() = default;

  int32_t property() const { return property_; }
  const InternedString* attribute() const { return attribute_; }

  virtual bool Matches(const Element* element) const;
  virtual bool PropertyPresent(const PropertySet& set) const;
  virtual bool ValueMatches(const Element* element, const PropertySet& set) const;
  virtual void AddToStyle(Element* element, EditStyle* style) const;
  // The attribute's value parsed as a value of the property; null when absent, empty or not a
  // value of it.
  virtual const StyleValue* ValueFromElement(const Element* element) const;

 protected:
  int32_t property_;
  const InternedString* tag_;
  const InternedString* attribute_;
};

// font size="1".."7" (and relative sizes): the font-size keywords x-small to xxx-large.
class FontSizeAttributeEquivalent final : public AttributeEquivalent {
 public:
  FontSizeAttributeEquivalent(const InternedString* tag, const InternedString* attribute);
  const StyleValue* ValueFromElement(const Element* element) const override;
};

// b, strong, sub, sup, i, em, u, s, strike, in that order.
const std::vector<const ElementEquivalent*>& ElementEquivalentList();
// font color, font face, font size, dir (direction), dir (unicode-bidi), in that order.
const std::vector<const AttributeEquivalent*>& AttributeEquivalentList();

// The local names of the HTML elements that only format their content (interned records).
const OpenHashTable<InternedStringKeyTraits>& PresentationalTagSet();
// Whether `element` is an HTML element of PresentationalTagSet.
bool IsPresentationalFormattingElement(const Element* element);
// A span, or an element that a presentational equivalent names, whose attributes all mean
// editing style.
bool IsSpanOrPresentationalEquivalent(Element* element);

// The font-size keyword (69 x-small .. 75 xxx-large) of an HTML legacy font size ("1".."7",
// "+1", "-2"); 0 when the text is none.
int32_t LegacyFontSizeKeyword(const RefString& text);
// The computed declaration of the position's anchor node when it is an element, else of its
// parent element; null when neither is an element.
ComputedStyleDeclaration* ComputedDeclarationAtPosition(const Position& position);
// The legacy size 1..7 of a font-size value, 0 when it has none; with `exact`, a length counts
// only when it is exactly a legacy size's pixels.
int32_t LegacyFontSizeFromValue(Document* document, const StyleValue* value, bool monospace,
                                bool exact);
// The decorations in effect become the text-decoration property in force; a decoration that is
// no list leaves.
void ReduceDecorationsForStyleChange(MutablePropertySet* set);

// A style as the markup a styling edit writes: the presentational tags it wraps content in, the
// attributes of a font element and the declarations still to be written as inline style.
struct StyleMarkupDelta {
  RefString css_text;
  uint8_t bold = 0;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t line_through = 0;
  uint8_t subscript = 0;
  uint8_t superscript = 0;
  RefString font_colour;
  RefString font_face;
  RefString font_size;

  // The change `style` makes at `position` (empty when there is nothing to compare with).
  static StyleMarkupDelta Construct(const EditStyle* style, const Position& position);
  // Moves out of `set` what the tags and font attributes can say.
  static void ExtractTextStyles(StyleMarkupDelta* change, Document* document,
                                MutablePropertySet* set, bool monospace);
};

}  // namespace engine

#endif  // ENGINE_EDITING_STYLE_STYLE_EQUIVALENTS_H_
