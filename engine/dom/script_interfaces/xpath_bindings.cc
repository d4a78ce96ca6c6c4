// The script side of path expressions: document.evaluate, document.createExpression and
// document.createNSResolver (installed with the other Document methods, xpath_bindings.h), and
// the XPathEvaluator (constructible, with the same three methods), XPathExpression (evaluate)
// and XPathResult (the result type constants and readers) interfaces.
//
// A namespace resolver argument may be a node (its lookupNamespaceURI answers), a function or an
// object with a lookupNamespaceURI method (called while the expression compiles), or null.

#include "engine/dom/script_interfaces/xpath_bindings.h"

#include <v8.h>

#include <iterator>

#include "engine/bindings/callbacks/script_namespace_resolver.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/path_query/xpath_evaluator.h"
#include "engine/dom/path_query/xpath_expression.h"
#include "engine/dom/path_query/xpath_result.h"
#include "engine/dom/script_interfaces/node_binding_helpers.h"
#include "engine/dom/script_interfaces/node_wrapper_values.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

using node_bindings::NodeArgument;
using node_bindings::ReturnString;
using node_bindings::StringArgument;

// Flags for MemberEntry rows: the accessors sit on the prototype and show up both in the page's
// main world and in the other script worlds.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
// The same placement for MethodEntry rows. The world bits are the kMethod ones rather than the
// kMember ones of kReader, so the two constants do not replace each other.
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The resolver a script passed, adapted for the compiler.
class ScriptArgumentResolver final : public PathNamespaceResolver {
 public:
  // Sorts the value into at most one of the two fields. A node wins over the script path even
  // though its wrapper is an object too, so a node is asked natively. An empty handle, which
  // ResolverArgument leaves for a missing argument, has to be tested first, because
  // IsNullOrUndefined cannot be called on it.
  ScriptArgumentResolver(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    if (value.IsEmpty() || value->IsNullOrUndefined()) return;
    node_ = NodeOfValue(isolate, value);
    // Functions pass IsObject as well, so a plain function and an object with a lookupNamespaceURI
    // method both take this branch.
    if (node_ == nullptr && value->IsObject()) {
      script_ = CreateScriptNamespaceResolver(
          ScriptContextState::FromContext(isolate->GetCurrentContext()), value.As<v8::Object>());
    }
  }
  // True when the script gave no resolver. Compile then hands the compiler a null pointer instead
  // of an adapter that has nothing to ask.
  bool IsNull() const { return node_ == nullptr && script_ == nullptr; }
  RefString LookupNamespaceUri(const RefString& prefix) override {
    if (node_ != nullptr) return node_->LookupNamespaceUri(prefix);
    if (script_ != nullptr) return script_->LookupNamespaceUri(prefix);
    // Not reached through Compile, which passes this adapter on only when one of the two fields is
    // set.
    return RefString();
  }

 private:
  // At most one of these two pointers is set, and only by the constructor.
  Node* node_ = nullptr;
  ScriptNamespaceResolver* script_ = nullptr;
};

// The resolver argument at `index`: a node, an object, or null/undefined; anything else is a type
// error.
bool ResolverArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                      BindingErrorState* errors, v8::Local<v8::Value>* out) {
  // Success with *out untouched means that no resolver was given. Callers therefore pass in an
  // empty handle and must be ready to get it back empty.
  if (info.Length() <= index || info[index]->IsNullOrUndefined()) return true;
  if (!info[index]->IsObject()) {
    // Messages number arguments from one: document.evaluate reads its resolver at index 2 and
    // reports parameter 3, while createExpression reads index 1 and reports parameter 2.
    errors->ThrowTypeError(ArgumentTypeMessage(index + 1, "XPathNSResolver").c_str());
    return false;
  }
  *out = info[index];
  return true;
}

// Turns argument 0 and the resolver at `resolver_index` into a compiled expression. It returns
// null after any failure, with the error already raised, so callers just return on null. The index
// differs by caller: 2 for evaluate, where the context node sits in between, and 1 for
// createExpression.
XPathExpression* Compile(const v8::FunctionCallbackInfo<v8::Value>& info,
                         BindingErrorState* errors, int resolver_index) {
  // The actual count can be written as 0 because no other count is below one. EvaluateWith has
  // already asked for two arguments, so this test matters to createExpression only.
  if (info.Length() < 1) {
    errors->ThrowTypeError(ArgumentCountMessage(1, 0).c_str());
    return nullptr;
  }
  RefString text = StringArgument(info, 0, errors);
  // StringArgument returns just a string, so a failed conversion shows only in `errors`. Going on
  // would compile a text the script never gave.
  if (errors->HadError()) return nullptr;
  // Starts as an empty handle and stays empty when the resolver is missing, null or undefined.
  v8::Local<v8::Value> resolver_value;
  if (!ResolverArgument(info, resolver_index, errors, &resolver_value)) return nullptr;
  // The adapter lives in this stack frame, so the pointer handed to Create is good for that call
  // only and must not be kept by the expression.
  ScriptArgumentResolver resolver(info.GetIsolate(), resolver_value);
  return XPathExpression::Create(text, resolver.IsNull() ? nullptr : &resolver, errors);
}

// The context node at `first` and the result type after it (the reused-result argument that
// follows is accepted and ignored: every evaluation makes a new result).
bool EvaluationArguments(const v8::FunctionCallbackInfo<v8::Value>& info, int first,
                         BindingErrorState* errors, Node** context, uint16_t* type) {
  // `first` is an index, so the count needed is one more: XPathExpression's evaluate() passes 0
  // and, called with nothing, reports 1 required and 0 present.
  if (info.Length() <= first) {
    errors->ThrowTypeError(ArgumentCountMessage(first + 1, info.Length()).c_str());
    return false;
  }
  if (!NodeArgument(info, first, false, errors, context)) return false;
  *type = XPathResult::kAny;
  int type_index = first + 1;
  // Only undefined counts as a missing type. An explicit null goes through the number conversion
  // and becomes 0.
  if (info.Length() > type_index && !info[type_index]->IsUndefined()) {
    uint32_t number = 0;
    // The conversion can run script, such as a valueOf method, and gives nothing when that throws.
    // V8 then already holds the exception, so no second error is raised here.
    if (!info[type_index]->Uint32Value(info.GetIsolate()->GetCurrentContext()).To(&number)) {
      return false;
    }
    // The type is an unsigned short: it wraps as scripts' conversions do.
    *type = static_cast<uint16_t>(number);
  }
  // Reached with both outputs set: the context node, and either kAny or the wrapped number. For
  // example 65537 becomes 1 and -1 becomes 65535.
  return true;
}

// Shared tail of both evaluate paths. A null result comes from an evaluation that gave none, and
// an empty wrapper from a failed wrapping; either way the return value stays unset.
void ReturnResult(const v8::FunctionCallbackInfo<v8::Value>& info, XPathResult* result) {
  if (result == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(result, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// Does for createExpression what ReturnResult does for evaluate. Null is what Compile returns
// after an error.
void ReturnExpression(const v8::FunctionCallbackInfo<v8::Value>& info,
                      XPathExpression* expression) {
  if (expression == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(expression, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// evaluate(expression, contextNode, resolver, type, result) of documents and evaluators.
void EvaluateWith(const v8::FunctionCallbackInfo<v8::Value>& info, const char* interface_name) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, interface_name, "evaluate");
  if (info.Length() < 2) {
    errors.ThrowTypeError(ArgumentCountMessage(2, info.Length()).c_str());
    return;
  }
  Node* context = nullptr;
  uint16_t type = XPathResult::kAny;
  // The context and the type are read before Compile, so a bad context node is reported before the
  // expression text is converted or a script resolver is called. Reordering these steps would
  // change which error a script sees when several arguments are bad.
  if (!NodeArgument(info, 1, false, &errors, &context)) return;
  // Same rule as in EvaluationArguments, with fixed places: 1 is the context, 2 the resolver, 3
  // the type. An argument at index 4 is never read.
  if (info.Length() > 3 && !info[3]->IsUndefined()) {
    uint32_t number = 0;
    if (!info[3]->Uint32Value(info.GetIsolate()->GetCurrentContext()).To(&number)) return;
    type = static_cast<uint16_t>(number);
  }
  // The expression is compiled afresh on each call. A script that repeats a query can keep one
  // from createExpression and evaluate that instead.
  XPathExpression* expression = Compile(info, &errors, 2);
  if (expression == nullptr) return;
  ReturnResult(info, expression->Evaluate(context, type, &errors));
}

// createExpression(expression, resolver).
void CreateExpressionWith(const v8::FunctionCallbackInfo<v8::Value>& info,
                          const char* interface_name) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, interface_name,
                           "createExpression");
  // Compile may return null here; ReturnExpression takes that as nothing to return.
  ReturnExpression(info, Compile(info, &errors, 1));
}

// createNSResolver(node) gives the node back: a node answers lookupNamespaceURI itself.
void CreateNsResolverWith(const v8::FunctionCallbackInfo<v8::Value>& info,
                          const char* interface_name) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, interface_name,
                           "createNSResolver");
  Node* node = nullptr;
  // `node` is read only to check that the argument is a node; its value is not used further.
  if (!NodeArgument(info, 0, false, &errors, &node)) return;
  // Returns the very object passed in, so createNSResolver(n) === n holds and no new wrapper is
  // made.
  info.GetReturnValue().Set(info[0]);
}

// --- XPathResult ---

XPathResult* HolderResult(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The cast itself checks nothing. It relies on the signature that InstallResult builds from this
  // interface's template, by which V8 limits the receivers of a callback to objects made from that
  // template.
  return static_cast<XPathResult*>(NativeOfWrapper(info.Holder()));
}

// Takes no error state, since result_type() cannot report a failure. The type is widened to 32
// bits for the return value.
void ResultTypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(static_cast<uint32_t>(HolderResult(info)->result_type()));
}
void NumberValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kGetterContext, "XPathResult", "numberValue");
  // The value readers share one pattern: the native call reports a failure through `errors`, and
  // the value that comes back counts only if HadError is false. Setting it regardless would return
  // a meaningless number beside the error.
  double value = HolderResult(info)->NumberValue(&errors);
  if (!errors.HadError()) info.GetReturnValue().Set(value);
}
void StringValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kGetterContext, "XPathResult", "stringValue");
  RefString value = HolderResult(info)->StringValue(&errors);
  if (!errors.HadError()) ReturnString(info, value);
}
void BooleanValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kGetterContext, "XPathResult", "booleanValue");
  bool value = HolderResult(info)->BooleanValue(&errors);
  if (!errors.HadError()) info.GetReturnValue().Set(value);
}
void SingleNodeValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kGetterContext, "XPathResult", "singleNodeValue");
  Node* node = HolderResult(info)->SingleNodeValue(&errors);
  if (!errors.HadError()) ReturnNode(info, node);
}
void InvalidIteratorStateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Reads a plain flag with no error state, so a script can ask this before it calls iterateNext.
  info.GetReturnValue().Set(HolderResult(info)->InvalidIteratorState());
}
void SnapshotLengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kGetterContext, "XPathResult", "snapshotLength");
  uint32_t length = HolderResult(info)->SnapshotLength(&errors);
  if (!errors.HadError()) info.GetReturnValue().Set(length);
}

void IterateNextMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "XPathResult", "iterateNext");
  // Each call asks the native result for its next node, so the position lives in the XPathResult
  // and is shared by everyone who holds the same wrapper.
  Node* node = HolderResult(info)->IterateNext(&errors);
  if (!errors.HadError()) ReturnNode(info, node);
}

void SnapshotItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "XPathResult", "snapshotItem");
  if (info.Length() < 1) {
    errors.ThrowTypeError(ArgumentCountMessage(1, 0).c_str());
    return;
  }
  uint32_t index = 0;
  // Converts as scripts do, modulo 2^32: "2" gives 2 and -1 gives 4294967295. A conversion that
  // throws leaves the exception pending and the call ends.
  if (!info[0]->Uint32Value(info.GetIsolate()->GetCurrentContext()).To(&index)) return;
  Node* node = HolderResult(info)->SnapshotItem(index, &errors);
  if (!errors.HadError()) ReturnNode(info, node);
}

// The values come from the XPathResult enumerators that EvaluateWith compares nothing against: any
// wrapped number is handed on to Evaluate, whether or not it is listed here.
const ConstantEntry kResultConstants[] = {
    {"ANY_TYPE", XPathResult::kAny, 0, kConstantUnsigned32},
    {"NUMBER_TYPE", XPathResult::kNumber, 0, kConstantUnsigned32},
    {"STRING_TYPE", XPathResult::kString, 0, kConstantUnsigned32},
    {"BOOLEAN_TYPE", XPathResult::kBoolean, 0, kConstantUnsigned32},
    {"UNORDERED_NODE_ITERATOR_TYPE", XPathResult::kUnorderedNodeIterator, 0, kConstantUnsigned32},
    {"ORDERED_NODE_ITERATOR_TYPE", XPathResult::kOrderedNodeIterator, 0, kConstantUnsigned32},
    {"UNORDERED_NODE_SNAPSHOT_TYPE", XPathResult::kUnorderedNodeSnapshot, 0, kConstantUnsigned32},
    {"ORDERED_NODE_SNAPSHOT_TYPE", XPathResult::kOrderedNodeSnapshot, 0, kConstantUnsigned32},
    {"ANY_UNORDERED_NODE_TYPE", XPathResult::kAnyUnorderedNode, 0, kConstantUnsigned32},
    {"FIRST_ORDERED_NODE_TYPE", XPathResult::kFirstOrderedNode, 0, kConstantUnsigned32},
};

// Each row gives one callback, the getter, and leaves the other three pointers null. The names
// must match those in the getters' error states, or messages would name another attribute.
const MemberEntry kResultAccessors[] = {
    {"resultType", &ResultTypeGetter, nullptr, nullptr, nullptr, kReader},
    {"numberValue", &NumberValueGetter, nullptr, nullptr, nullptr, kReader},
    {"stringValue", &StringValueGetter, nullptr, nullptr, nullptr, kReader},
    {"booleanValue", &BooleanValueGetter, nullptr, nullptr, nullptr, kReader},
    {"singleNodeValue", &SingleNodeValueGetter, nullptr, nullptr, nullptr, kReader},
    {"invalidIteratorState", &InvalidIteratorStateGetter, nullptr, nullptr, nullptr, kReader},
    {"snapshotLength", &SnapshotLengthGetter, nullptr, nullptr, nullptr, kReader},
};

// The number in each row is the count of arguments the callback needs: iterateNext reads none, and
// snapshotItem raises an error below one.
const MethodEntry kResultMethods[] = {
    {"iterateNext", &IterateNextMethod, 0, kMethod},
    {"snapshotItem", &SnapshotItemMethod, 1, kMethod},
};

// The interface object is a function and so can be called from script. This handler makes both
// XPathResult() and new XPathResult() fail with a type error; results come only from evaluate.
void NoScriptConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kConstructorContext, "XPathResult", nullptr);
  errors.ThrowTypeError(kNoScriptConstructor);
}

void InstallResult(v8::Isolate* isolate, const ScriptWorld& world,
                   v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "XPathResult", {}, 2);
  t->SetCallHandler(&NoScriptConstructor);
  // Built from the interface's own template, so it describes just this interface's instances. The
  // accessors and methods below share it, and HolderResult's unchecked cast depends on it.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  // Both the constructor template and the prototype template are passed, which makes a constant
  // readable as XPathResult.NUMBER_TYPE and on a result object.
  DefineConstants(isolate, t, t->PrototypeTemplate(), kResultConstants,
                  std::size(kResultConstants));
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kResultAccessors, std::size(kResultAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kResultMethods, std::size(kResultMethods));
}

// Looks the template up by the address of the type record, for this isolate and world.
// InstallResult is passed as a callback to fill in a template that has to be created.
v8::Local<v8::FunctionTemplate> ResultTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &XPathResult::kWrapperTypeRecord,
                                       &InstallResult);
}

// --- XPathExpression ---

void ExpressionEvaluateMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "XPathExpression", "evaluate");
  Node* context = nullptr;
  uint16_t type = XPathResult::kAny;
  // Starts at index 0, as the text and resolver were fixed when the expression was compiled: here
  // the context node is argument 0 and the type argument 1.
  if (!EvaluationArguments(info, 0, &errors, &context, &type)) return;
  // An unchecked cast, resting on the signature made in InstallExpression as HolderResult rests on
  // its own.
  auto* expression = static_cast<XPathExpression*>(NativeOfWrapper(info.Holder()));
  ReturnResult(info, expression->Evaluate(context, type, &errors));
}

const MethodEntry kExpressionMethods[] = {
    {"evaluate", &ExpressionEvaluateMethod, 1, kMethod},
};

// Refuses construction from script; an XPathExpression is obtained from createExpression.
void ExpressionConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kConstructorContext, "XPathExpression", nullptr);
  errors.ThrowTypeError(kNoScriptConstructor);
}

void InstallExpression(v8::Isolate* isolate, const ScriptWorld& world,
                       v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "XPathExpression", {}, 2);
  t->SetCallHandler(&ExpressionConstructor);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kExpressionMethods, std::size(kExpressionMethods));
}

v8::Local<v8::FunctionTemplate> ExpressionTemplate(v8::Isolate* isolate,
                                                   const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &XPathExpression::kWrapperTypeRecord,
                                       &InstallExpression);
}

// --- XPathEvaluator ---

void ConstructEvaluator(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "XPathEvaluator", nullptr);
  // Must come before the allocation: when it returns false, this call is not to construct anything
  // and returns at once.
  if (!BeginScriptConstructor(info, errors)) return;
  auto* evaluator = MakeGarbageCollected<XPathEvaluator>();
  // Ties the evaluator to info.This(), the object V8 made for the `new` expression. WrapNative,
  // used for results, would not fit here, because the script must receive that same object.
  info.GetReturnValue().Set(AssociateWrapperWithNative(
      isolate, evaluator, &XPathEvaluator::kWrapperTypeRecord, info.This()));
}

void EvaluatorEvaluateMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  EvaluateWith(info, "XPathEvaluator");
}
void EvaluatorCreateExpressionMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  CreateExpressionWith(info, "XPathEvaluator");
}
void EvaluatorCreateNsResolverMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  CreateNsResolverWith(info, "XPathEvaluator");
}

// The argument counts agree with the checks in the shared bodies: evaluate needs the text and the
// context node, the other two a single argument.
const MethodEntry kEvaluatorMethods[] = {
    {"evaluate", &EvaluatorEvaluateMethod, 2, kMethod},
    {"createExpression", &EvaluatorCreateExpressionMethod, 1, kMethod},
    {"createNSResolver", &EvaluatorCreateNsResolverMethod, 1, kMethod},
};

void InstallEvaluator(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "XPathEvaluator", {}, 2);
  // Unlike the other two interfaces, this one gets a handler that builds an object, so scripts can
  // write new XPathEvaluator().
  t->SetCallHandler(&ConstructEvaluator);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kEvaluatorMethods, std::size(kEvaluatorMethods));
}

v8::Local<v8::FunctionTemplate> EvaluatorTemplate(v8::Isolate* isolate,
                                                  const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &XPathEvaluator::kWrapperTypeRecord,
                                       &InstallEvaluator);
}

}  // namespace

// The document itself takes no part in the work: the context node comes from the arguments, so
// these three callbacks differ from the evaluator's only in the name shown in errors.
void DocumentEvaluateMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  EvaluateWith(info, "Document");
}
void DocumentCreateExpressionMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  CreateExpressionWith(info, "Document");
}
void DocumentCreateNsResolverMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  CreateNsResolverWith(info, "Document");
}

// A const object at namespace scope has internal linkage by default. The extern declaration before
// each definition gives it external linkage, so that other files can refer to it by name.
extern const WrapperTypeRecordBinding kXPathResultRecordBinding;
// Pairs the type record with the function that supplies its template. The three bindings are
// globals, so their constructors run during static initialization, without any call from this
// file.
const WrapperTypeRecordBinding kXPathResultRecordBinding(XPathResult::kWrapperTypeRecord,
                                                         &ResultTemplate);
extern const WrapperTypeRecordBinding kXPathExpressionRecordBinding;
const WrapperTypeRecordBinding kXPathExpressionRecordBinding(XPathExpression::kWrapperTypeRecord,
                                                             &ExpressionTemplate);
extern const WrapperTypeRecordBinding kXPathEvaluatorRecordBinding;
const WrapperTypeRecordBinding kXPathEvaluatorRecordBinding(XPathEvaluator::kWrapperTypeRecord,
                                                            &EvaluatorTemplate);

}  // namespace engine
