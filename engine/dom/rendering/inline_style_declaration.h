// InlineStyleDeclaration: the script-facing declaration of an element's inline style
// (element.style): reads and edits of single properties by name and of the whole text. Edits
// change the element's inline style set and leave the style attribute's text to be serialised
// when it is next read. Every edit runs in a StyleAttributeMutationScope, so observers of the
// style attribute get one record per edit. One per element, made on first request and kept in its
// extra data.
//
//   InlineStyleDeclaration* style = element->InlineStyleDeclarationObject();
//   style->SetProperty(name, value);          // element.style.setProperty("color", "red")
//   RefString text = style->CssText();        // "color: red;"
//
// Collected; main thread only.

#ifndef ENGINE_DOM_RENDERING_INLINE_STYLE_DECLARATION_H_
#define ENGINE_DOM_RENDERING_INLINE_STYLE_DECLARATION_H_

#include <stdint.h>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Element;

class InlineStyleDeclaration final : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  explicit InlineStyleDeclaration(Element* element) : element_(element) {}
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  Element* element() const { return element_; }
  // The property's text, the empty text when the inline style does not give it or the name
  // names no property.
  RefString GetPropertyValue(const RefString& name) const;
  // "important" when the property is declared important, else empty.
  RefString GetPropertyPriority(const RefString& name) const;
  // Sets a property from text (the empty text removes it); an unknown name, a priority other
  // than empty or "important" (in any case) or a value that does not parse changes nothing.
  void SetProperty(const RefString& name, const RefString& value,
                   const RefString& priority = RefString());
  // Removes a property and answers its text from before.
  RefString RemoveProperty(const RefString& name);
  // The whole declaration text, and its replacement.
  RefString CssText() const;
  void SetCssText(const RefString& text);
  uint32_t Length() const;
  // The name of entry `index` (a custom property's own name); empty past the end.
  RefString Item(uint32_t index) const;
  // The same reads and writes for a property id (the alias bit is ignored), as script's named
  // reads and writes of the declaration reach them.
  RefString GetPropertyTextById(int32_t property) const;
  void SetPropertyById(int32_t property, const RefString& value);
  // Whether `name` names a property (what script's named reads and writes of the declaration
  // may reach).
  static bool IsPropertyName(const RefString& name);

 private:
  // After an edit attempt: an emptied inline style is dropped, and a change is announced.
  void DidMutate(bool changed);

  Element* element_;
};

}  // namespace engine

#endif  // ENGINE_DOM_RENDERING_INLINE_STYLE_DECLARATION_H_
