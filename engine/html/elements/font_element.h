// FontElement: the HTML font element, whose size, color and face attributes become its font
// size, colour and font family. LegacyFontSizeToKeyword reads a legacy font size ("3", "+2",
// "-1") as the absolute font-size keyword it stands for; editing converts its font-size command's
// value with it too. FontFamilyValueCache keeps one parsed font-family value per face text.
//
//   int32_t keyword = 0;
//   engine::LegacyFontSizeToKeyword(text("+2"), &keyword);   // kKeywordXLarge (73)
//   auto* font = engine::FontElement::Create(*document);
//
// Elements live in the node arena of their thread; the cache is per thread; main thread only.

#ifndef ENGINE_HTML_ELEMENTS_FONT_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_FONT_ELEMENT_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <unordered_map>

#include "engine/css/values/style_value.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

// The smallest keyword a legacy size gives, less one: size 1 is kKeywordXSmall (69), 7
// kKeywordWebkitXxxLarge (75).
inline constexpr int32_t kLegacyFontSizeKeywordBase = 68;

// The HTML Standard's rules for parsing a legacy font size: leading white space, an optional
// sign (relative to 3), digits; the result is clamped to 1..7 and characters after the digits are
// ignored. False without digits. A digit run too large for a 32-bit integer counts as the
// largest size (the smallest after a minus sign).
bool ParseLegacyFontSize(const uint8_t* characters, size_t length, int32_t* size);
bool ParseLegacyFontSize(const char16_t* characters, size_t length, int32_t* size);
// False for a null, empty or unparsable text; else the keyword id of the size (69..75).
bool LegacyFontSizeToKeyword(const RefString& text, int32_t* keyword);

// Face texts to their parsed font-family values, per thread. A text that does not parse to a
// list is kept without a value and parsed again at its next use; past 128 texts the cache is
// emptied before the next one is added.
class FontFamilyValueCache {
 public:
  static constexpr size_t kMaximumEntries = 128;
  static FontFamilyValueCache& ForCurrentThread();
  // The face's value, or null when it does not parse as a font family list.
  const StyleValue* Get(const RefString& face);
  size_t size() const { return entries_.size(); }
  void Clear() { entries_.clear(); }

 private:
  std::unordered_map<std::u16string, GcRootHandle<StyleValue>> entries_;
};

class FontElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static FontElement* Create(Document& document);
  explicit FontElement(Document* document);

  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
  Element* CreateBareClone() override;
};

// Registers the marquee and font element classes for the document's element creation.
void InstallPresentationalElementClasses();

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_FONT_ELEMENT_H_
