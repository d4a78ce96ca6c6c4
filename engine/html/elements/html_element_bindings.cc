// The members of the HTMLElement interface that every HTML element shares: title (the attribute's
// text), innerText and outerText, contentEditable and isContentEditable, translate, draggable and
// the offset geometry; and the interface's own record, whose constructor runs the custom element
// steps. Main thread only.

#include "engine/html/elements/html_element_bindings.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/core/wrapper_edge_visitor.h"
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/custom/custom_element.h"
#include "engine/dom/custom/custom_element_reactions_stack.h"
#include "engine/dom/custom/script_custom_element_definition.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/event_handler_properties.h"
#include "engine/html/html_editability.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

using element_bindings::ReturnString;

// The members appear in the main world and in the others alike, although the constructor further
// down accepts the main world only.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// The receiver as an HTML element (any of the HTML element interfaces), else null.
HtmlElement* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The field count is tested first, so that a foreign object is turned away before its native
  // pointer is read. The template test then makes the cast to HtmlElement valid. Callers return
  // without a value or an exception when they get null.
  v8::Local<v8::Object> holder = info.Holder();
  if (holder->InternalFieldCount() < 2 ||
      !EngineInstanceData::From(info.GetIsolate())
           ->HasInstance(&HtmlElement::kWrapperTypeRecord, holder)) {
    return nullptr;
  }
  return static_cast<HtmlElement*>(NativeOfWrapper(holder));
}

// A null element is answered with null. When no wrapper can be made, the return value is left
// unset.
void ReturnElement(const v8::FunctionCallbackInfo<v8::Value>& info, Element* element) {
  if (element == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(element, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// A string setter's argument; a null argument is the empty text when `null_is_empty`.
bool StringArgument(const v8::FunctionCallbackInfo<v8::Value>& info, BindingErrorState& errors,
                    bool null_is_empty, RefString* text) {
  // Setting innerText to null therefore clears the text, whereas title and contentEditable pass
  // false and send null through the ordinary conversion.
  if (null_is_empty && info[0]->IsNull()) {
    MakeRefString(text, "");
    return true;
  }
  *text = ConvertToRefString(info.GetIsolate(), info[0], errors);
  // Converting an object may run its toString, which can throw. False tells the setter to stop
  // before it touches the element.
  return !errors.HadError();
}

void InnerTextGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (HtmlElement* element = Holder(info)) ReturnString(info, element->InnerText());
}

// The shared path of the text setters: check the receiver, convert the argument, then call the
// member named by the template argument. The member gets the same error state, so a failure of its
// own is reported under the same property name.
template <void (HtmlElement::*kSet)(const RefString&, BindingErrorState*)>
void TextSetter(const v8::FunctionCallbackInfo<v8::Value>& info, const char* member,
                bool null_is_empty) {
  HtmlElement* element = Holder(info);
  if (element == nullptr || info.Length() < 1) return;
  // Opened before the conversion, which may run script, and declared before the error state, so it
  // is destroyed after it. Keep this order in the other setters too.
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "HTMLElement", member);
  RefString text;
  if (!StringArgument(info, errors, null_is_empty, &text)) return;
  (element->*kSet)(text, &errors);
}

// innerText and outerText take null as the empty text.
void InnerTextSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextSetter<&HtmlElement::SetInnerText>(info, "innerText", true);
}
void OuterTextSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextSetter<&HtmlElement::SetOuterText>(info, "outerText", true);
}

// title reflects the element's title attribute: its text, or the empty text when absent.
QualifiedName* TitleAttribute() {
  // Looked up at the first use and kept, since both the getter and the setter need it.
  static QualifiedName* const name = AttributeName("title");
  return name;
}
void TitleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (HtmlElement* element = Holder(info)) {
    ReturnString(info, element->GetAttributeByQualifiedName(TitleAttribute()));
  }
}
void TitleSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  HtmlElement* element = Holder(info);
  if (element == nullptr || info.Length() < 1) return;
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "HTMLElement", "title");
  RefString text;
  if (!StringArgument(info, errors, false, &text)) return;
  // Writes the attribute itself, so title has no state besides the attribute, and the getter reads
  // back the text set here.
  element->SetAttribute(TitleAttribute(), text);
}

void ContentEditableGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (HtmlElement* element = Holder(info)) ReturnString(info, element->ContentEditable());
}
void ContentEditableSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextSetter<&HtmlElement::SetContentEditable>(info, "contentEditable", false);
}

void IsContentEditableGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  HtmlElement* element = Holder(info);
  if (element == nullptr) return;
  // Style and layout are brought up to date before the answer is computed, so this read can be
  // costly after a change.
  if (Document* document = element->document()) document->UpdateStyleAndLayoutForNode(element);
  // IsEditable is false for a host itself: a div whose contenteditable is the empty text is a
  // host, and a span inside it is editable. Both tests are needed for the two to answer true.
  info.GetReturnValue().Set(IsEditingHost(*element) || IsEditable(*element));
}

template <bool (HtmlElement::*kGet)() const>
void BooleanGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (HtmlElement* element = Holder(info)) info.GetReturnValue().Set((element->*kGet)());
}

// Takes the argument by script truthiness, which neither runs script nor throws, so no error check
// comes before the call. Setting draggable to the string "false" passes true, because the string
// is not empty.
template <void (HtmlElement::*kSet)(bool, BindingErrorState*)>
void BooleanSetter(const v8::FunctionCallbackInfo<v8::Value>& info, const char* member) {
  HtmlElement* element = Holder(info);
  if (element == nullptr || info.Length() < 1) return;
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "HTMLElement", member);
  (element->*kSet)(info[0]->BooleanValue(info.GetIsolate()), &errors);
}
void TranslateSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BooleanSetter<&HtmlElement::SetTranslate>(info, "translate");
}
void DraggableSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BooleanSetter<&HtmlElement::SetDraggable>(info, "draggable");
}

void OffsetParentGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (HtmlElement* element = Holder(info)) ReturnElement(info, element->OffsetParent());
}

// Takes non-const members, unlike BooleanGetter, so a reader that is made const no longer matches
// this parameter.
template <int32_t (HtmlElement::*kRead)()>
void OffsetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (HtmlElement* element = Holder(info)) info.GetReturnValue().Set((element->*kRead)());
}

// A null in the setter column makes the member read-only, as for isContentEditable and the
// offsets. outerText shares the getter of innerText: the two differ only in what setting them
// does.
const MemberEntry kHtmlElementAccessors[] = {
    {"title", &TitleGetter, &TitleSetter, nullptr, nullptr, kReader},
    {"innerText", &InnerTextGetter, &InnerTextSetter, nullptr, nullptr, kReader},
    {"outerText", &InnerTextGetter, &OuterTextSetter, nullptr, nullptr, kReader},
    {"contentEditable", &ContentEditableGetter, &ContentEditableSetter, nullptr, nullptr, kReader},
    {"isContentEditable", &IsContentEditableGetter, nullptr, nullptr, nullptr, kReader},
    {"translate", &BooleanGetter<&HtmlElement::Translate>, &TranslateSetter, nullptr, nullptr,
     kReader},
    {"draggable", &BooleanGetter<&HtmlElement::Draggable>, &DraggableSetter, nullptr, nullptr,
     kReader},
    {"offsetParent", &OffsetParentGetter, nullptr, nullptr, nullptr, kReader},
    {"offsetLeft", &OffsetGetter<&HtmlElement::OffsetLeft>, nullptr, nullptr, nullptr, kReader},
    {"offsetTop", &OffsetGetter<&HtmlElement::OffsetTop>, nullptr, nullptr, nullptr, kReader},
    {"offsetWidth", &OffsetGetter<&HtmlElement::OffsetWidth>, nullptr, nullptr, nullptr, kReader},
    {"offsetHeight", &OffsetGetter<&HtmlElement::OffsetHeight>, nullptr, nullptr, nullptr, kReader},
};

}  // namespace

void InstallHtmlElementMembers(v8::Isolate* isolate, const ScriptWorld& world,
                               v8::Local<v8::FunctionTemplate> t) {
  // A signature on this template matches receivers made from it or from a template that inherits
  // from it, so elements of the derived interfaces pass and unrelated objects do not.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kHtmlElementAccessors, std::size(kHtmlElementAccessors));
}

namespace {

// new HTMLElement() from a custom element constructor's super(): the element its definition is
// upgrading (the top of the construction stack, then marked as constructed), else a new element
// of the definition in the window's document. Either way the wrapper takes the new target's
// prototype.
void HtmlElementConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  BindingErrorState errors(isolate, kConstructorContext, "HTMLElement", nullptr);
  // Calling HTMLElement without new has no new target to look a definition up with.
  if (!info.IsConstructCall()) {
    errors.ThrowTypeError(kNoScriptConstructor);
    return;
  }
  // The registry and the document both come from the window of the current context; a global that
  // is not a window gives no registry and ends in the type error below.
  WrappableObject* global = WindowObjectOfContext(context);
  WindowObject* window = IsWindowObject(global) ? static_cast<WindowObject*>(global) : nullptr;
  ScriptContextState* state = ScriptContextState::FromContext(context);
  CustomElementRegistry* registry = window != nullptr ? window->GetScopedRegistryMember() : nullptr;
  // The definition is found by the new target, which is the class being constructed and not
  // HTMLElement: for a class X extending HTMLElement, new X() arrives here with X. A class without
  // a definition gets the type error.
  ScriptCustomElementDefinition* definition =
      registry != nullptr && state != nullptr && state->world().IsMainWorld()
          ? ScriptCustomElementDefinition::ForConstructor(state, registry, info.NewTarget())
          : nullptr;
  if (definition == nullptr) {
    errors.ThrowTypeError(kNoScriptConstructor);
    return;
  }
  // A reference, not a copy: the entry cleared below must be cleared in the definition's own
  // stack.
  std::vector<Element*>& stack = definition->construction_stack();
  Element* element = nullptr;
  if (stack.empty()) {
    // The window is not null here, because a definition is found only through a window's registry.
    element = CreateElementForConstructor(definition, window->document());
  } else {
    element = stack.back();
    // A null top means that this element was already taken. If a constructor runs new X() before
    // its own super(), the inner call takes the element being upgraded and the outer super() then
    // throws here.
    if (element == nullptr) {
      errors.ThrowDomException(kInvalidStateErrorCode,
                               "The custom element is constructed already.");
      return;
    }
    // The entry is cleared, not removed. With it removed, a second super() could find the stack
    // empty and make a new element in place of throwing. This happens before the steps below that
    // can fail.
    stack.back() = nullptr;
  }
  v8::Local<v8::Value> wrapper = WrapNative(element, context->Global(), isolate);
  // The return value stays unset when wrapping fails.
  if (wrapper.IsEmpty() || !wrapper->IsObject()) return;
  v8::Local<v8::Value> prototype;
  // Reading the prototype can run script, such as a getter or a proxy trap, and throw; returning
  // at once leaves that exception for the caller.
  if (!info.NewTarget()
           .As<v8::Object>()
           ->Get(context, MemberName(isolate, "prototype"))
           .ToLocal(&prototype)) {
    return;
  }
  // A prototype that is not an object is ignored, and the wrapper keeps the one it has.
  if (prototype->IsObject()) {
    if (wrapper.As<v8::Object>()->SetPrototype(context, prototype).IsNothing()) return;
  }
  // Replaces the object V8 made for this construct call, so that this in the derived constructor
  // becomes the element's wrapper.
  info.GetReturnValue().Set(wrapper);
}

// The cast is unchecked: this may be put only in records whose objects are nodes.
void TraceNodeWrappersOf(void* visitor, const WrappableObject* object) {
  static_cast<const Node*>(object)->TraceWrappers(static_cast<WrapperEdgeVisitor*>(visitor));
}

// HTMLElement's prototype follows Element's; constructing it runs the custom element steps.
void InstallHtmlElement(v8::Isolate* isolate, const ScriptWorld& world,
                        v8::Local<v8::FunctionTemplate> t) {
  // The parent template is asked for with the same isolate and world, so the prototype chain stays
  // within one world.
  SetUpInterfaceTemplate(isolate, t, "HTMLElement",
                         Element::kWrapperTypeRecord.template_getter(isolate, world), 2);
  t->SetCallHandler(&HtmlElementConstructor);
  InstallHtmlElementMembers(isolate, world, t);
  InstallEventHandlerProperties(isolate, t, HandlerPropertyHolder::kHtmlElement);
}

v8::Local<v8::FunctionTemplate> HtmlElementInterfaceTemplate(v8::Isolate* isolate,
                                                             const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &HtmlElement::kWrapperTypeRecord,
                                       &InstallHtmlElement);
}

}  // namespace

// HTMLElement's record lives with the element class; its template and wrapper trace are filled in
// here.
extern const WrapperTypeRecordBinding kHtmlElementRecordBinding;
// The extern declaration above gives this const object external linkage, which a namespace-scope
// const lacks by default. Its constructor receives the functions from the unnamed namespace, so
// the record itself need not name them.
const WrapperTypeRecordBinding kHtmlElementRecordBinding(HtmlElement::kWrapperTypeRecord,
                                                         &HtmlElementInterfaceTemplate,
                                                         &TraceNodeWrappersOf);

}  // namespace engine
