// The entries for native callers (the inspector's searches and console queries): a path
// expression evaluated for a context node into a typed result, and the nodes it selects in a
// document as an ordered snapshot.
//
//   XPathResult* result = engine::EvaluatePathExpression(text, node, XPathResult::kAny, &errors);
//   std::vector<Node*> nodes = engine::EvaluatePathToOrderedNodes(document, query);
//
// Both compile without a namespace resolver, so a prefixed name test fails with a namespace
// error. Main thread; the caller keeps the nodes of the vector (it does not trace them).

#ifndef ENGINE_DOM_PATH_QUERY_PATH_SNAPSHOT_H_
#define ENGINE_DOM_PATH_QUERY_PATH_SNAPSHOT_H_

#include <stdint.h>

#include <vector>

#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class Document;
class Node;
class XPathResult;

// The result of `expression` for `context` (not null) in result `type` (XPathResult's types), or
// null with the syntax, namespace, type or not-supported error in `errors`.
XPathResult* EvaluatePathExpression(const RefString& expression, Node* context, uint16_t type,
                                    BindingErrorState* errors);

// The nodes `expression` selects with `document` as context node, in document order, each once.
// Errors are dropped: a text that does not compile, fails to evaluate, or gives no node-set
// yields no nodes, as does a null document.
std::vector<Node*> EvaluatePathToOrderedNodes(Document* document, const RefString& expression);

}  // namespace engine

#endif  // ENGINE_DOM_PATH_QUERY_PATH_SNAPSHOT_H_
