// The script interface of ShadowRoot: a DocumentFragment with its host, its mode, delegatesFocus,
// the focused element as the tree sees it, the markup of its children, its own style sheets and
// the point queries.

#include <v8.h>

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/dom/custom/custom_element_reactions_stack.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/script_interfaces/node_binding_helpers.h"
#include "engine/dom/script_interfaces/node_wrapper_values.h"

namespace engine {
namespace {

using node_bindings::DocumentFragmentTemplate;
using node_bindings::HolderNode;
using node_bindings::kMethod;
using node_bindings::kReader;
using node_bindings::NullableStringArgument;
using node_bindings::ReturnElementFromPoint;
using node_bindings::ReturnElementsFromPoint;
using node_bindings::ReturnString;
using node_bindings::TraceNodeWrappers;

constexpr char kShadowRootName[] = "ShadowRoot";

// ShadowRoot: a DocumentFragment with its host, its mode and the markup of its children.
ShadowRoot* HolderShadowRoot(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<ShadowRoot*>(HolderNode(info));
}
void ShadowRootHostGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderShadowRoot(info)->host());
}
// A closed root reads "closed"; the roots script may reach from their host read "open".
void ShadowRootModeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  bool closed = HolderShadowRoot(info)->kind() == kShadowRootClosed;
  ReturnString(info, InternedString(closed ? "closed" : "open").string());
}
// The focused element as the shadow tree sees it (the host of a focused element inside a nested
// tree); null while the focus is outside the tree.
void ShadowRootActiveElementGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderShadowRoot(info)->AdjustedFocusedElement());
}
void ShadowRootDelegatesFocusGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderShadowRoot(info)->delegates_focus());
}
void ShadowRootInnerHtmlGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kGetterContext, "ShadowRoot", "innerHTML");
  RefString markup = HolderShadowRoot(info)->InnerHtml(&errors);
  if (errors.HadError()) return;
  ReturnString(info, markup);
}
// Null is the empty markup, as for an element.
void ShadowRootInnerHtmlSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "ShadowRoot", "innerHTML");
  RefString markup;
  if (!NullableStringArgument(info, 0, &errors, &markup)) return;
  HolderShadowRoot(info)->SetInnerHtml(markup.IsNull() ? InternedString("").string() : markup,
                                       &errors);
}
// The tree's own style sheets, one list object per root.
void ShadowRootStyleSheetsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* list = DomServices::Current().style->StyleSheetsOf(*HolderShadowRoot(info));
  if (list == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(list, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

const MemberEntry kShadowRootAccessors[] = {
    {"host", &ShadowRootHostGetter, nullptr, nullptr, nullptr, kReader},
    {"mode", &ShadowRootModeGetter, nullptr, nullptr, nullptr, kReader},
    {"delegatesFocus", &ShadowRootDelegatesFocusGetter, nullptr, nullptr, nullptr, kReader},
    {"activeElement", &ShadowRootActiveElementGetter, nullptr, nullptr, nullptr, kReader},
    {"innerHTML", &ShadowRootInnerHtmlGetter, &ShadowRootInnerHtmlSetter, nullptr, nullptr,
     kReader},
    {"styleSheets", &ShadowRootStyleSheetsGetter, nullptr, nullptr, nullptr, kReader},
};

void ShadowRootElementFromPointMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnElementFromPoint(info, *HolderShadowRoot(info), kShadowRootName);
}
void ShadowRootElementsFromPointMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnElementsFromPoint(info, *HolderShadowRoot(info), kShadowRootName);
}

// The selection as the shadow tree sees it (the editing layer's object); null without a frame.
void ShadowRootGetSelectionMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  NodeScope* scope = HolderShadowRoot(info)->scope();
  WrappableObject* selection = scope != nullptr ? scope->GetSelection() : nullptr;
  if (selection == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(selection, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

const MethodEntry kShadowRootMethods[] = {
    {"getSelection", &ShadowRootGetSelectionMethod, 0, kMethod},
    {"elementFromPoint", &ShadowRootElementFromPointMethod, 2, kMethod},
    {"elementsFromPoint", &ShadowRootElementsFromPointMethod, 2, kMethod},
};

struct ShadowRootInterface {
  static void Install(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
    SetUpInterfaceTemplate(isolate, t, kShadowRootName, DocumentFragmentTemplate(isolate, world),
                           2);
    v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
    DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                    kShadowRootAccessors, std::size(kShadowRootAccessors));
    DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kShadowRootMethods, std::size(kShadowRootMethods));
  }
  static v8::Local<v8::FunctionTemplate> Template(v8::Isolate* isolate, const ScriptWorld& world) {
    return FindOrCreateInterfaceTemplate(isolate, world, &ShadowRoot::kWrapperTypeRecord, &Install);
  }
};

}  // namespace

extern const WrapperTypeRecordBinding kShadowRootRecordBinding;
const WrapperTypeRecordBinding kShadowRootRecordBinding(ShadowRoot::kWrapperTypeRecord,
                                                        &ShadowRootInterface::Template,
                                                        &TraceNodeWrappers);

}  // namespace engine
