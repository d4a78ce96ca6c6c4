#include "engine/dom/path_query/path_snapshot.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/path_query/xpath_expression.h"
#include "engine/dom/path_query/xpath_result.h"

namespace engine {

std::vector<Node*> EvaluatePathToOrderedNodes(Document* document, const RefString& expression) {
  if (document == nullptr) return {};
  // The record-only error state keeps errors without throwing them into any script.
  BindingErrorState errors;
  NodeNamespaceResolver resolver(document);
  XPathExpression* compiled = XPathExpression::Create(expression, &resolver, &errors);
  if (compiled == nullptr) return {};
  XPathResult* result = compiled->Evaluate(document, XPathResult::kOrderedNodeSnapshot, &errors);
  if (result == nullptr || errors.HadError()) return {};
  return result->nodes();
}

}  // namespace engine
