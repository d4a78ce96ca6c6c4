// XPathEvaluator: the object scripts make with `new XPathEvaluator()` to compile and evaluate
// path expressions outside a document's own methods. It holds nothing: its operations are those
// of XPathExpression (xpath_expression.h). Collected heap; main thread only.

#ifndef ENGINE_DOM_PATH_QUERY_XPATH_EVALUATOR_H_
#define ENGINE_DOM_PATH_QUERY_XPATH_EVALUATOR_H_

#include "engine/bindings/core/wrappable_object.h"

namespace engine {

class XPathEvaluator final : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
};

}  // namespace engine

#endif  // ENGINE_DOM_PATH_QUERY_XPATH_EVALUATOR_H_
