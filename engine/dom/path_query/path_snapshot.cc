/*
 * Compiles an expression without a namespace resolver and evaluates it at once for a context node;
 * the entry for ordered nodes asks for a snapshot by the same route and turns a failure into an
 * empty vector.
 */
#include "engine/dom/path_query/path_snapshot.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/path_query/xpath_expression.h"
#include "engine/dom/path_query/xpath_result.h"

namespace engine {

XPathResult* EvaluatePathExpression(const RefString& expression, Node* context, uint16_t type,
                                    BindingErrorState* errors) {
  XPathExpression* compiled = XPathExpression::Create(expression, nullptr, errors);
  if (compiled == nullptr) return nullptr;
  return compiled->Evaluate(context, type, errors);
}

std::vector<Node*> EvaluatePathToOrderedNodes(Document* document, const RefString& expression) {
  if (document == nullptr) return {};
  // The record-only error state keeps errors without throwing them into any script.
  BindingErrorState errors;
  XPathResult* result =
      EvaluatePathExpression(expression, document, XPathResult::kOrderedNodeSnapshot, &errors);
  // A value that is no node-set already fails inside Evaluate, so it ends here too.
  if (result == nullptr || errors.HadError()) return {};
  return result->nodes();
}

}  // namespace engine
