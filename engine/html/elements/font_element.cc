/*
 * Turns the size, color and face attributes of the font element into style declarations, and
 * registers the creation functions of the font and marquee elements. A size text is parsed to a
 * number from 1 to 7 and then offset to a keyword id; a color text goes through the shared colour
 * attribute parser; a face text goes through a per-thread cache of parsed family lists. A size or
 * color that does not parse adds no declaration. Attribute names are recognised by address, and
 * names not handled here go on to HtmlElement.
 */
#include "engine/html/elements/font_element.h"

#include <string>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/html/elements/marquee_element.h"
#include "engine/html/legacy_color.h"
#include "runtime_base/markup/html_element_factory.h"

namespace engine {
namespace {

struct FontNames {
  QualifiedName* tag;
  QualifiedName* size;
  QualifiedName* color;
  QualifiedName* face;
};

// Built at the first call and then shared, so the names are not looked up again for each
// attribute.
const FontNames& Names() {
  static const FontNames names = {HtmlTagName("font"), AttributeName("size"),
                                  AttributeName("color"), AttributeName("face")};
  return names;
}

// A vertical tab or a no-break space is not in the set: a size text that starts with one has no
// digit where one is expected and fails.
bool IsLegacySpace(uint32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// One body for both character widths. The output is written just before the true return, so a
// failed parse leaves the caller's value as it was.
template <typename Character>
bool ParseSize(const Character* characters, size_t length, int32_t* size) {
  size_t i = 0;
  while (i < length && IsLegacySpace(characters[i])) ++i;
  if (i >= length) return false;
  // A sign makes the number relative to 3: "+2" gives 3 + 2 = 5 and "-1" gives 3 - 1 = 2. The
  // digits must follow the sign directly, so "- 1" fails.
  enum { kAbsolute, kPlus, kMinus } mode = kAbsolute;
  if (characters[i] == '+') {
    mode = kPlus;
    ++i;
  } else if (characters[i] == '-') {
    mode = kMinus;
    ++i;
  }
  // The digits are summed in 64 bits; a run whose value passes the 32-bit range is overlong.
  bool any_digit = false;
  bool overlong = false;
  int64_t value = 0;
  for (; i < length && characters[i] >= '0' && characters[i] <= '9'; ++i) {
    any_digit = true;
    // The rest of an overlong run is stepped over without adding to the value. The value therefore
    // stays below ten times the 32-bit maximum plus ten and cannot overflow 64 bits, however long
    // the text is.
    if (overlong) continue;
    value = value * 10 + (characters[i] - '0');
    if (value > INT32_MAX) overlong = true;
  }
  if (!any_digit) return false;
  int64_t result = 0;
  if (overlong) {
    // Far past any size: the largest, or the smallest after a minus sign.
    result = mode == kMinus ? 1 : 7;
  } else if (mode == kPlus) {
    // The value may be the 32-bit maximum itself, so this sum needs the 64-bit result.
    result = value + 3;
  } else if (mode == kMinus) {
    result = 3 - value;
  } else {
    result = value;
  }
  // "+9" gives 12 and becomes 7; "-5" gives -2 and becomes 1; a plain "0" becomes 1.
  if (result > 7) result = 7;
  if (result < 1) result = 1;
  *size = static_cast<int32_t>(result);
  return true;
}

// The document pointer is dereferenced at once and must not be null; the other two arguments are
// unused.
void* MakeFontElement(void*, void* document, int32_t) {
  return FontElement::Create(*static_cast<Document*>(document));
}

void* MakeMarqueeElement(void*, void* document, int32_t) {
  return MarqueeElement::Create(*static_cast<Document*>(document));
}

}  // namespace

bool ParseLegacyFontSize(const uint8_t* characters, size_t length, int32_t* size) {
  return ParseSize(characters, length, size);
}

bool ParseLegacyFontSize(const char16_t* characters, size_t length, int32_t* size) {
  return ParseSize(characters, length, size);
}

bool LegacyFontSizeToKeyword(const RefString& text, int32_t* keyword) {
  // Tested before the text's record is read for its characters.
  if (text.IsNull() || text.IsEmpty()) return false;
  int32_t size = 0;
  const bool parsed =
      text.Is8Bit() ? ParseLegacyFontSize(text.record()->Characters8(), text.Length(), &size)
                    : ParseLegacyFontSize(text.record()->Characters16(), text.Length(), &size);
  if (!parsed) return false;
  *keyword = kLegacyFontSizeKeywordBase + size;
  return true;
}

FontFamilyValueCache& FontFamilyValueCache::ForCurrentThread() {
  static thread_local FontFamilyValueCache* cache = new FontFamilyValueCache();
  return *cache;
}

const StyleValue* FontFamilyValueCache::Get(const RefString& face) {
  // Runs before the lookup on every call. The map can reach 129 entries; the call after that
  // empties it even when its face is present, and values handed out earlier are then no longer
  // rooted here.
  if (entries_.size() > kMaximumEntries) entries_.clear();
  std::u16string key;
  key.reserve(face.Length());
  for (uint32_t i = 0; i < face.Length(); ++i) key.push_back(face[i]);
  // Indexing inserts an empty handle for a new face, so a null value means either a new face or
  // one that gave no list before.
  GcRootHandle<StyleValue>& entry = entries_[key];
  if (entry.Get() == nullptr) {
    const StyleValue* parsed = StylePropertyParser::ParseValueForProperty(
        kPropertyFontFamily, face, *StyleParserContext::Default());
    // Only a list is kept; anything else is parsed again at the next use.
    if (parsed != nullptr && static_cast<uint8_t>(parsed->value_class()) >=
                                 static_cast<uint8_t>(StyleValueClass::kList)) {
      // The test accepts kList and the classes numbered after it, so it depends on the order of
      // StyleValueClass.
      entry = GcRootHandle<StyleValue>(const_cast<StyleValue*>(parsed));
    }
  }
  return entry.Get();
}

FontElement* FontElement::Create(Document& document) { return MakeNode<FontElement>(&document); }

FontElement::FontElement(Document* document) : HtmlElement(Names().tag, document) {}

Element* FontElement::CreateBareClone() {
  // Create takes a reference, so an element without a document has to be made from the null
  // pointer directly.
  if (document() == nullptr) return MakeNode<FontElement>(document());
  return Create(*document());
}

bool FontElement::IsPresentationAttribute(const QualifiedName* name) const {
  const FontNames& names = Names();
  return name == names.size || name == names.color || name == names.face ||
         HtmlElement::IsPresentationAttribute(name);
}

void FontElement::ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                                  MutablePropertySet* style) {
  const FontNames& names = Names();
  if (name == names.size) {
    int32_t keyword = 0;
    if (LegacyFontSizeToKeyword(value, &keyword)) {
      (void)style->SetExpandingShorthand(
          kPropertyFontSize, StyleValuePool::Instance().GetIdentifierStyleValue(keyword), false);
    }
  } else if (name == names.color) {
    uint32_t color = 0;
    if (ParseColorAttribute(value, &color)) {
      (void)style->SetExpandingShorthand(
          kPropertyColor, StyleValuePool::Instance().GetColorStyleValue(color), false);
    }
  } else if (name == names.face) {
    // An empty face is left to the base class and never takes a place in the cache.
    if (value.IsNull() || value.IsEmpty()) {
      HtmlElement::ApplyPresentationAttributeStyle(name, value, style);
      return;
    }
    if (const StyleValue* family = FontFamilyValueCache::ForCurrentThread().Get(value)) {
      // The cached value itself, not important, with the entry's inherited-property bit
      // (font-family is inherited).
      (void)style->SetEntry(PropertySetEntry{
          static_cast<uint32_t>(kPropertyFontFamily) | kMetadataInherited, family});
    }
  } else {
    HtmlElement::ApplyPresentationAttributeStyle(name, value, style);
  }
}

void InstallPresentationalElementClasses() {
  runtime_base::RegisterHtmlElementFactory(runtime_base::InternMarkupName("font"),
                                           &MakeFontElement);
  runtime_base::RegisterHtmlElementFactory(runtime_base::InternMarkupName("marquee"),
                                           &MakeMarqueeElement);
}

}  // namespace engine
