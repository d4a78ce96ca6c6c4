// The reads and edits that every script-facing declaration (an element's inline style, a rule's
// or a keyframe's style) makes of its property set, by the property name script passes: a known
// property (aliases included, in any case), a custom property ("--x", exactly as written) or a
// name of no property, which getters answer with the null string and setters ignore.
//
//   RefString text = DeclarationPropertyValue(set, StyleText("color"));   // "red", "" or null
//   bool important = false;
//   if (ParseDeclarationPriority(priority, &important))
//     changed = DeclarationSetProperty(set, name, value, important, context);
//
// The callers own the mutation protocol around an edit (who is told before and after). Main
// thread only.

#ifndef ENGINE_CSS_CSSOM_DECLARATION_OPERATIONS_H_
#define ENGINE_CSS_CSSOM_DECLARATION_OPERATIONS_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

class MutablePropertySet;
class PropertyRegistry;
class PropertySet;
class StyleParserContext;

// The id a name gives, its alias bit kept: 0 for no property, 2 for a custom property.
int32_t DeclarationPropertyId(const RefString& name);
// The name of entry `index`: a custom property's own name, the property's name otherwise; the
// empty text at or past the end.
RefString DeclarationItem(const PropertySet* set, uint32_t index);
// The property's text: the empty text when the set lacks it, null for a name of no property.
RefString DeclarationPropertyValue(const PropertySet* set, const RefString& name);
// "important" when the property's entry is important, else empty; null for no property.
RefString DeclarationPropertyPriority(const PropertySet* set, const RefString& name);
// The name of the shorthand a present longhand's entry was set through; null for a longhand set
// on its own, an absent one, a shorthand, a custom property or no property.
RefString DeclarationPropertyShorthand(const PropertySet* set, const RefString& name);
// Whether a present property's entry was set implicitly (by a shorthand that did not name it).
bool DeclarationIsPropertyImplicit(const PropertySet* set, const RefString& name);
// Accepts the empty (or null) priority and "important" in any ASCII case, setting `important`;
// false for any other text, which leaves the declaration unchanged.
[[nodiscard]] bool ParseDeclarationPriority(const RefString& priority, bool* important);
// Sets the property from text (an empty text removes it); whether the set changed. A name of no
// property or a value that does not parse changes nothing. `context` is the owning sheet's
// (null: the set's own mode). `registry` is the document's registered custom properties (may be
// null): a registered property's value must match its syntax.
bool DeclarationSetProperty(MutablePropertySet* set, const RefString& name, const RefString& value,
                            bool important, const StyleParserContext* context,
                            const PropertyRegistry* registry = nullptr);
// Removes the property (a shorthand removes its longhands); whether it was there. `removed`
// gets its text from before (the empty text when absent).
bool DeclarationRemoveProperty(MutablePropertySet* set, const RefString& name, RefString* removed);

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_DECLARATION_OPERATIONS_H_
