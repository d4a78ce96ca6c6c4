// Path evaluation: the value of a parsed path expression (path_syntax.h) for a context node of
// the node tree: a node-set, a number, a text or a boolean (PathValue), with the conversions
// between them.
//
//   BindingErrorState errors;
//   PathValue value;
//   if (engine::EvaluatePathTree(*tree, document, &value, &errors)) {
//     value.EnsureDocumentOrder();
//     for (Node* node : value.nodes) ...
//   }
//
// The tree stands for the document without its shadow trees: steps never enter a shadow root,
// and the namespace axis is always empty (the tree keeps no namespace nodes). Attribute nodes
// are made for the attributes an attribute step visits (namespace declarations are not
// attributes here). In an HTML document, a name test without a prefix matches HTML elements by
// their local name without regard to letter case, and other elements only in no namespace.
// Evaluation allocates no script objects and runs no script; it is the main thread's, and the
// nodes it returns are raw pointers the caller must keep (no collection runs while native code
// holds them on the stack).

#ifndef ENGINE_DOM_PATH_QUERY_PATH_EVALUATION_H_
#define ENGINE_DOM_PATH_QUERY_PATH_EVALUATION_H_

#include <string>
#include <vector>

#include "engine/dom/path_query/path_syntax.h"

namespace engine {

class Node;

struct PathValue {
  enum class Type : uint8_t { kNodeSet, kNumber, kString, kBoolean };

  static PathValue OfNumber(double number);
  static PathValue OfString(std::u16string text);
  static PathValue OfBoolean(bool boolean);
  static PathValue OfNodes(std::vector<Node*> nodes, bool in_document_order);

  // The language's conversions (a node-set converts through its first node in document order).
  double ToNumber();
  std::u16string ToString();
  bool ToBoolean() const;
  // Puts the nodes of a node-set in document order, each once.
  void EnsureDocumentOrder();

  Type type = Type::kNodeSet;
  // kNodeSet: distinct nodes, in document order while `in_document_order`.
  std::vector<Node*> nodes;
  bool in_document_order = true;
  double number = 0;
  std::u16string string;
  bool boolean = false;
};

// Evaluates `tree` with `context` as context node (position and size 1). False with the error in
// `errors` when an operand has the wrong type: a type error (kTypeErrorCode).
[[nodiscard]] bool EvaluatePathTree(const PathExpressionNode& tree, Node* context,
                                    PathValue* result, BindingErrorState* errors);

// The string-value of a node: the text of every text node below an element, a document or a
// fragment in document order, an attribute's value, the data of other character data.
std::u16string PathStringValueOfNode(Node* node);
// The number a text stands for: optional white space, an optional minus, digits with an optional
// decimal point, white space; anything else is NaN.
double PathNumberOfString(const std::u16string& text);
// A number as text: NaN, Infinity, -Infinity, integers without a decimal point, others in plain
// decimal form (never with an exponent), with the fewest digits that read back the same.
std::u16string PathStringOfNumber(double number);

// Sorts `nodes` into document order and drops repeated ones, walking each tree the nodes lie in
// once (linear in the size of those trees, plus n log n for the sort). Nodes of different trees
// keep their trees' order of first appearance.
void SortNodesInDocumentOrder(std::vector<Node*>* nodes);

}  // namespace engine

#endif  // ENGINE_DOM_PATH_QUERY_PATH_EVALUATION_H_
