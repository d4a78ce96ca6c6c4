// InlineStyleDeclaration: the script-facing declaration of an element's inline style
// (element.style). Edits change the element's inline style set and leave the style attribute's
// text to be serialised when it is next read; observers of the style attribute get one record per
// edit. One per element, made on first request and kept in its extra data.
//
//   InlineStyleDeclaration* style = InlineStyleDeclaration::For(*element);
//   style->SetProperty(name, value, RefString());   // element.style.setProperty("color", "red")
//   RefString text = style->CssText();               // "color: red;"
//
// Collected; main thread only.

#ifndef ENGINE_CSS_CSSOM_INLINE_STYLE_DECLARATION_H_
#define ENGINE_CSS_CSSOM_INLINE_STYLE_DECLARATION_H_

#include "engine/css/cssom/property_set_declaration.h"

namespace engine {

class Element;

class InlineStyleDeclaration final : public PropertySetDeclaration {
 public:
  explicit InlineStyleDeclaration(Element* element) : element_(element) {}
  // The element's declaration, made on first request; null for an element without a style
  // attribute of its own (not a styled element).
  static InlineStyleDeclaration* For(Element& element);
  void Trace(GcTracer* tracer) const override;

  Element* element() const { return element_; }
  Element* ParentElement() const override { return element_; }
  const PropertySet* PropertySetForReading() const override;

 protected:
  MutablePropertySet* PropertySetForEditing() override;
  // After an edit attempt: an emptied inline style is dropped, and a change is announced.
  void DidMutate(bool changed) override;

 private:
  Element* element_;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_INLINE_STYLE_DECLARATION_H_
