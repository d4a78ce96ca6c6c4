// The entry for native callers (the inspector's searches): the nodes a path expression selects in
// a document, as an ordered snapshot.
//
//   std::vector<Node*> nodes = engine::EvaluatePathToOrderedNodes(document, query);
//
// Errors are dropped: a text that does not compile, fails to evaluate, or gives no node-set
// yields no nodes. Prefixes resolve through the document. Main thread; the caller keeps the nodes
// (the vector does not trace them).

#ifndef ENGINE_DOM_PATH_QUERY_PATH_SNAPSHOT_H_
#define ENGINE_DOM_PATH_QUERY_PATH_SNAPSHOT_H_

#include <vector>

#include "engine/heap/ref_string.h"

namespace engine {

class Document;
class Node;

// The nodes `expression` selects with `document` as context node, in document order, each once.
std::vector<Node*> EvaluatePathToOrderedNodes(Document* document, const RefString& expression);

}  // namespace engine

#endif  // ENGINE_DOM_PATH_QUERY_PATH_SNAPSHOT_H_
