/*
 * Answers questions about a declaration block by handing the stored property set, null included,
 * to the shared declaration operations. The two factories reduce a rule's style or an element's
 * inline style to that pointer.
 */
#include "engine/inspector/tracked_declaration.h"

#include "engine/css/cssom/declaration_operations.h"
#include "engine/css/cssom/rule_style_declaration.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/nodes/element.h"
#include "engine/css/cssom/inline_style_declaration.h"

namespace engine {
namespace {

// Value, priority and shorthand answers pass through here, so their callers get an empty string
// where the operation gave a null one; Item hands on its result unchanged.
RefString OrEmpty(RefString text) {
  if (text.IsNull()) MakeRefString(&text, "");
  return text;
}

}  // namespace

TrackedDeclaration TrackedDeclaration::ForRuleStyle(const RuleStyleDeclaration* style) {
  return TrackedDeclaration(style != nullptr ? style->property_set() : nullptr);
}

// The element's set is looked up once, here: a view made while the element has none stays empty
// even if one is created later.
TrackedDeclaration TrackedDeclaration::ForInlineStyle(const InlineStyleDeclaration* style) {
  return TrackedDeclaration(
      style != nullptr && style->element() != nullptr ? style->element()->InlineStyle() : nullptr);
}

uint32_t TrackedDeclaration::Length() const { return set_ != nullptr ? set_->size() : 0; }

RefString TrackedDeclaration::Item(uint32_t index) const { return DeclarationItem(set_, index); }

RefString TrackedDeclaration::GetPropertyValue(const RefString& name) const {
  return OrEmpty(DeclarationPropertyValue(set_, name));
}

RefString TrackedDeclaration::GetPropertyPriority(const RefString& name) const {
  return OrEmpty(DeclarationPropertyPriority(set_, name));
}

bool TrackedDeclaration::IsPropertyImplicit(const RefString& name) const {
  return DeclarationIsPropertyImplicit(set_, name);
}

RefString TrackedDeclaration::GetPropertyShorthand(const RefString& name) const {
  return OrEmpty(DeclarationPropertyShorthand(set_, name));
}

}  // namespace engine
