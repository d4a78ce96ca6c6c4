// PropertySetDeclaration: the script-facing declaration (CSSStyleDeclaration) over a mutable
// property set, written once for every owner: an element's inline style, a rule's or a keyframe's
// declaration block, and a standalone set. The subclasses say only where the set lives, which
// sheet gives the parsing context, who is told before and after an edit, and what they trace.
// Every edit runs in a StyleAttributeMutationScope for the owning element (none for rules), so the
// style attribute's observers get one record per edit.
//
//   PropertySetDeclaration* style = rule_wrapper->Style();
//   style->SetProperty(StyleText("margin"), StyleText("1px"), RefString());
//   style->GetPropertyShorthand(StyleText("margin-top"));   // "margin"
//   style->IsPropertyImplicit(StyleText("margin-top"));     // false: the shorthand named it
//
// Collected; main thread only.

#ifndef ENGINE_CSS_CSSOM_PROPERTY_SET_DECLARATION_H_
#define ENGINE_CSS_CSSOM_PROPERTY_SET_DECLARATION_H_

#include <stdint.h>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Element;
class MutablePropertySet;
class PropertyRegistry;
class PropertySet;
class StyleParserContext;
class StyleSheet;

class PropertySetDeclaration : public WrappableObject {
 public:
  // One interface for every owner; its template comes from the bindings unit beside this one.
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // The number of entries, and the name of entry `index` (a custom property's own name; the empty
  // text past the end).
  uint32_t Length() const;
  RefString Item(uint32_t index) const;
  // The whole declaration text, and its replacement by the declarations parsed from `text`.
  RefString CssText() const;
  void SetCssText(const RefString& text);
  // The property's text: the empty text when the set lacks it or the name names no property.
  RefString GetPropertyValue(const RefString& name) const;
  // "important" when the property's entry is important, else the empty text.
  RefString GetPropertyPriority(const RefString& name) const;
  // The shorthand a present longhand was set through; the empty text for a longhand set on its
  // own, an absent one, a shorthand, a custom property or no property.
  RefString GetPropertyShorthand(const RefString& name) const;
  // Whether a present property was set implicitly (by a shorthand that did not name it).
  bool IsPropertyImplicit(const RefString& name) const;
  // Sets a property from text (the empty text removes it). An unknown name, a priority other
  // than empty or "important" (in any ASCII case) or a value that does not parse changes nothing.
  void SetProperty(const RefString& name, const RefString& value,
                   const RefString& priority = RefString());
  // Removes a property (a shorthand removes its longhands) and answers its text from before.
  RefString RemoveProperty(const RefString& name);
  // Named access by property id (the alias bit ignored; 0 names nothing), as script's
  // `style.marginTop` reaches it.
  RefString GetPropertyTextById(int32_t property) const;
  void SetPropertyById(int32_t property, const RefString& value);

  // What the owner gives.
  // The sheet whose parsed contents give the parsing context (null: the element's document or
  // the set's own mode).
  virtual StyleSheet* ContextStyleSheet() const { return nullptr; }
  // The element whose inline style this is, or null.
  virtual Element* ParentElement() const { return nullptr; }
  // The rule object that holds the declaration (script's parentRule), or null.
  virtual WrappableObject* ParentRuleObject() const { return nullptr; }
  // Whether the declaration belongs to a keyframe.
  virtual bool IsKeyframe() const { return false; }
  // The set read (null: none yet, read as empty).
  virtual const PropertySet* PropertySetForReading() const = 0;
  // The document's registered custom properties (null: none).
  const PropertyRegistry* Registry() const;

 protected:
  // The set an edit changes, made when it must be; null when the owner takes no edits. Asked for
  // after WillMutate, which may hand the owner a copy.
  virtual MutablePropertySet* PropertySetForEditing() = 0;
  // Told before any change, and after an edit attempt with whether the set changed.
  virtual void WillMutate() {}
  virtual void DidMutate(bool changed) {}

 private:
  // The edit of one property by id (its alias bit kept) and name, inside the mutation protocol.
  void SetPropertyInternal(int32_t property, const RefString& name, const RefString& value,
                           bool important);
  const StyleParserContext* ParserContext() const;
};

// A declaration over a set of its own, with no owner to tell.
class StandalonePropertySetDeclaration final : public PropertySetDeclaration {
 public:
  static StandalonePropertySetDeclaration* Create(MutablePropertySet* set);
  explicit StandalonePropertySetDeclaration(MutablePropertySet* set) : set_(set) {}
  void Trace(GcTracer* tracer) const override;
  const PropertySet* PropertySetForReading() const override;

 protected:
  MutablePropertySet* PropertySetForEditing() override { return set_; }

 private:
  MutablePropertySet* set_;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_PROPERTY_SET_DECLARATION_H_
