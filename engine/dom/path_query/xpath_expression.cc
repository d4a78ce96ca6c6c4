/*
 * Turns expression text into a parsed tree once, then runs that tree against a context node as
 * often as asked. Create gives the tree to a collected XPathExpression; Evaluate computes a
 * PathValue from it and leaves the conversion to the requested type to XPathResult::Create.
 * Failures come back as null, with the error left in the caller's BindingErrorState.
 */
#include "engine/dom/path_query/xpath_expression.h"

#include <string>
#include <utility>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/path_query/path_evaluation.h"
#include "engine/dom/path_query/xpath_result.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

constinit WrapperTypeRecord XPathExpression::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "XPathExpression", kWrapperClassIdOther << 1};

RefString NodeNamespaceResolver::LookupNamespaceUri(const RefString& prefix) {
  return node_->LookupNamespaceUri(prefix);
}

XPathExpression* XPathExpression::Create(const RefString& text, PathNamespaceResolver* resolver,
                                         BindingErrorState* errors) {
  std::u16string units;
  units.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) units.push_back(text[i]);
  std::unique_ptr<PathExpressionNode> tree = ParsePathExpression(units, resolver, errors);
  if (tree == nullptr) return nullptr;
  return MakeGarbageCollected<XPathExpression>(std::move(tree));
}

XPathResult* XPathExpression::Evaluate(Node* context, uint16_t type,
                                       BindingErrorState* errors) const {
  // Checked before the tree is walked, so a type such as 10 costs no evaluation;
  // XPathResult::Create repeats the test for its other callers.
  if (type > XPathResult::kFirstOrderedNode) {
    errors->ThrowDomException(kNotSupportedErrorCode, "The result type is not one of 0 to 9.");
    return nullptr;
  }
  PathValue value;
  if (!EvaluatePathTree(*tree_, context, &value, errors)) return nullptr;
  // The result watches this document's tree version; a document used as context stands for itself.
  Document* document =
      context->IsDocumentNode() ? static_cast<Document*>(context) : context->document();
  return XPathResult::Create(std::move(value), type, document, errors);
}

}  // namespace engine
