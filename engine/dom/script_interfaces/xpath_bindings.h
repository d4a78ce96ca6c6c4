// The Document methods of path expressions (document.evaluate, createExpression and
// createNSResolver), installed with the other Document methods; the XPathEvaluator,
// XPathExpression and XPathResult interfaces are filled in by xpath_bindings.cc. Main thread.

#ifndef ENGINE_DOM_SCRIPT_INTERFACES_XPATH_BINDINGS_H_
#define ENGINE_DOM_SCRIPT_INTERFACES_XPATH_BINDINGS_H_

#include <v8.h>

namespace engine {

void DocumentEvaluateMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
void DocumentCreateExpressionMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
void DocumentCreateNsResolverMethod(const v8::FunctionCallbackInfo<v8::Value>& info);

}  // namespace engine

#endif  // ENGINE_DOM_SCRIPT_INTERFACES_XPATH_BINDINGS_H_
