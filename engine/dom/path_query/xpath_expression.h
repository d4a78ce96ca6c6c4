// XPathExpression: a path expression compiled once and evaluated against any context node, as
// document.createExpression hands it to scripts; and NodeNamespaceResolver, the resolver that
// asks a node for the namespace of a prefix (what document.createNSResolver stands for).
//
//   BindingErrorState errors;
//   NodeNamespaceResolver resolver(document);
//   XPathExpression* expression = XPathExpression::Create(text, &resolver, &errors);
//   XPathResult* result = expression->Evaluate(node, XPathResult::kAny, &errors);
//
// Prefixes are resolved when the expression is compiled; the resolver is not kept. Collected
// heap; main thread only.

#ifndef ENGINE_DOM_PATH_QUERY_XPATH_EXPRESSION_H_
#define ENGINE_DOM_PATH_QUERY_XPATH_EXPRESSION_H_

#include <stdint.h>

#include <memory>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/path_query/path_syntax.h"
#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class Node;
class XPathResult;

class NodeNamespaceResolver final : public PathNamespaceResolver {
 public:
  // `node` must outlive the resolver.
  explicit NodeNamespaceResolver(Node* node) : node_(node) {}
  RefString LookupNamespaceUri(const RefString& prefix) override;

 private:
  Node* node_;
};

class XPathExpression final : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;

  // The compiled `text`, or null with the syntax or namespace error in `errors`. `resolver` may
  // be null (then every prefix fails).
  static XPathExpression* Create(const RefString& text, PathNamespaceResolver* resolver,
                                 BindingErrorState* errors);
  explicit XPathExpression(std::unique_ptr<PathExpressionNode> tree) : tree_(std::move(tree)) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // The result of the expression for `context` (not null) in `type` (XPathResult's types), or
  // null with a type, not-supported or evaluation error in `errors`.
  XPathResult* Evaluate(Node* context, uint16_t type, BindingErrorState* errors) const;

 private:
  std::unique_ptr<PathExpressionNode> tree_;
};

}  // namespace engine

#endif  // ENGINE_DOM_PATH_QUERY_XPATH_EXPRESSION_H_
