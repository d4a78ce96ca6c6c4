// TrackedDeclaration: the one read-only face that the style record builder sees of a declaration
// block, whatever holds it: a rule's or keyframe's style, an element's inline style, or the style
// an element's presentation attributes produce. It reads the block's property set by property
// name, as script reads a declaration, and answers the shorthand queries the builder needs (the
// shorthand a longhand was set through, whether it was set implicitly, a shorthand's folded text).
//
//   TrackedDeclaration declaration(rule->Style()->property_set());
//   for (uint32_t i = 0; i < declaration.Length(); ++i) Use(declaration.Item(i));
//   RefString margin = declaration.GetPropertyValue(StyleText("margin"));   // "0px" or ""
//
// A view: it holds the set's pointer only and must not outlive the block's current set (an edit
// that replaces the set needs a new view). A null set is an empty block. Main thread.

#ifndef ENGINE_INSPECTOR_TRACKED_DECLARATION_H_
#define ENGINE_INSPECTOR_TRACKED_DECLARATION_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

class InlineStyleDeclaration;
class PropertySet;
class RuleStyleDeclaration;

class TrackedDeclaration {
 public:
  explicit TrackedDeclaration(const PropertySet* set) : set_(set) {}
  // The block of a rule's or keyframe's style, and of an element's inline style (null: empty).
  static TrackedDeclaration ForRuleStyle(const RuleStyleDeclaration* style);
  static TrackedDeclaration ForInlineStyle(const InlineStyleDeclaration* style);

  const PropertySet* property_set() const { return set_; }
  uint32_t Length() const;
  // The name of entry `index` (a custom property's own name); empty past the end.
  RefString Item(uint32_t index) const;
  // The property's text (for a shorthand without an entry, the text its longhands fold into);
  // empty when the block lacks it or the name names no property.
  RefString GetPropertyValue(const RefString& name) const;
  // "important" or empty; a shorthand is important when all its longhands are.
  RefString GetPropertyPriority(const RefString& name) const;
  // Whether a present longhand was set by a shorthand that did not name it.
  bool IsPropertyImplicit(const RefString& name) const;
  // The shorthand a present longhand was set through; empty when it was set on its own.
  RefString GetPropertyShorthand(const RefString& name) const;

 private:
  const PropertySet* set_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_TRACKED_DECLARATION_H_
