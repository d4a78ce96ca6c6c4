// The script interface of Element: its names, attributes and attribute nodes, attachShadow and
// shadowRoot, classList, dataset, style and accessibleNode, the reflected id, className and
// tabIndex, the markup of innerHTML and outerHTML and the adjacent insertions, the collection and
// selector queries, geometry and scrolling, focus, click and pointer capture, the element
// relations and the child-node and parent-node conveniences; the full-screen and
// scroll-customisation members are added from their own files. The operations that change the
// tree or attributes run the custom element reactions they queue before returning.

#include <v8.h>

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/collections/dom_token_list.h"
#include "engine/dom/custom/custom_element_reactions_stack.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/dom_rect_read_only.h"
#include "engine/dom/names/scroll_to_options.h"
#include "engine/dom/nodes/accessible_element_properties.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/dom_string_map.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/named_node_map.h"
#include "engine/dom/nodes/static_node_list.h"
#include "engine/dom/script_interfaces/client_rect_list.h"
#include "engine/dom/script_interfaces/element_animate_hook.h"
#include "engine/dom/script_interfaces/full_screen_bindings.h"
#include "engine/dom/script_interfaces/node_binding_helpers.h"
#include "engine/dom/script_interfaces/node_wrapper_values.h"
#include "engine/dom/script_interfaces/scroll_arguments.h"
#include "engine/dom/script_interfaces/scroll_state_bindings.h"

namespace engine {
namespace {

using node_bindings::AssignedSlotGetter;
using node_bindings::ChildElementCountGetter;
using node_bindings::CollectionGetter;
using node_bindings::FirstElementChildGetter;
using node_bindings::GetElementsByClassNameMethod;
using node_bindings::GetElementsByTagNameMethod;
using node_bindings::GetElementsByTagNameNSMethod;
using node_bindings::HolderNode;
using node_bindings::kMethod;
using node_bindings::kReader;
using node_bindings::LastElementChildGetter;
using node_bindings::NextElementSiblingGetter;
using node_bindings::NodeTemplate;
using node_bindings::NullableStringArgument;
using node_bindings::PreviousElementSiblingGetter;
using node_bindings::QuerySelectorAllMethod;
using node_bindings::QuerySelectorMethod;
using node_bindings::ReturnString;
using node_bindings::StringArgument;
using node_bindings::TraceNodeWrappers;

// Translates script's calls on an element into calls on the native Element. A typical method
// converts its arguments in order, stops at the first error, calls the native node, and sets a
// result only if no error was recorded. Those that can queue custom element reactions open a
// reactions scope first, so the reactions run on the way out. Style, pointer capture and animation
// belong to other layers and are reached through installed hooks. The two tables list the members,
// and ElementInterface puts them on a template that inherits from Node's.
constexpr char kElementName[] = "Element";

// An unchecked cast of the holder's node. It holds because the members are installed with a
// signature made from Element's template.
Element* HolderElement(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<Element*>(HolderNode(info));
}

void GetAttributeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "getAttribute");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  // A missing attribute is passed on as a null text, not as "", so script can tell it from an
  // attribute with an empty value. The reflected getters below choose the opposite.
  ReturnString(info, HolderElement(info)->GetAttributeByName(name));
}

void HasAttributeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "hasAttribute");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  info.GetReturnValue().Set(HolderElement(info)->HasAttributeByName(name));
}

void HasAttributesMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Element* element = HolderElement(info);
  // The attribute store can lag behind state kept elsewhere, so it is brought up to date before
  // the count is read; otherwise the answer could miss an attribute.
  element->SynchronizeAttributeStore();
  info.GetReturnValue().Set(element->AttributeCount() != 0);
}

// The qualified names of the attributes, in their order.
void GetAttributeNamesMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Element* element = HolderElement(info);
  // Must come before the array is sized and before the loop, since both read AttributeCount() and
  // AttributeAt() directly.
  element->SynchronizeAttributeStore();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Sized up front from the count; the loop then fills each index from 0, leaving no holes.
  v8::Local<v8::Array> names = v8::Array::New(isolate, static_cast<int>(element->AttributeCount()));
  for (uint32_t i = 0; i < element->AttributeCount(); ++i) {
    RefString name = element->AttributeAt(i).name.get()->ToString();
    // Set can fail with an exception pending. Both an empty and a false answer end the method
    // without a result, so script does not get a partly filled array.
    if (!names
             ->Set(context, i, RefStringToEngineString(isolate, RefStringSpan::FromRefString(name)))
             .FromMaybe(false)) {
      return;
    }
  }
  info.GetReturnValue().Set(names);
}

// toggleAttribute(name, force): adds the attribute with the empty value, or removes it, unless
// `force` asks for the state it has; answers whether the attribute is there afterwards.
void ToggleAttributeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Declared first so that it is destroyed last: reactions queued by adding or removing the
  // attribute run after the rest of the method, still before script gets control back.
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "toggleAttribute");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  // toggleAttribute("a", undefined) counts as having no force, while toggleAttribute("a", null)
  // has one, and it is false.
  bool has_force = info.Length() > 1 && !info[1]->IsUndefined();
  bool force = has_force && info[1]->BooleanValue(info.GetIsolate());
  Element* element = HolderElement(info);
  // Checked before looking the attribute up, so an invalid name is an error even when force is
  // false and nothing would have been added.
  if (!Document::IsValidName(name)) {
    // setAttribute reports the invalid name.
    element->SetAttributeByName(name, InternedString("").string(), &errors);
    return;
  }
  bool present = element->HasAttributeByName(name);
  // Adds when the attribute is absent and nothing forbids it. With "hidden" absent, no force or
  // force true adds it and answers true; force false falls through to the last line.
  if (!present && (!has_force || force)) {
    element->SetAttributeByName(name, InternedString("").string(), &errors);
    if (!errors.HadError()) info.GetReturnValue().Set(true);
    return;
  }
  // The mirror case: present with no force, or with force false, removes it and answers false.
  if (present && (!has_force || !force)) {
    element->RemoveAttributeByName(name);
    info.GetReturnValue().Set(false);
    return;
  }
  // Reached only when force already matches the state, so nothing changes: present with force true
  // answers true, absent with force false answers false.
  info.GetReturnValue().Set(present);
}

// Name and value are both converted before the element is touched, so a value whose toString
// throws leaves the old attribute in place.
void SetAttributeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "setAttribute");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  RefString value = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  HolderElement(info)->SetAttributeByName(name, value, &errors);
}

void RemoveAttributeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Removing an attribute can queue an attribute-changed reaction just as setting one can, hence
  // the scope here too.
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "removeAttribute");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  HolderElement(info)->RemoveAttributeByName(name);
}

// The namespace may be null and stays a null text, distinct from the string "null"; the qualified
// name and the value are plain strings. Validation of the name is left to SetAttributeNS, which
// gets the error state.
void SetAttributeNSMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "setAttributeNS");
  RefString namespace_uri;
  if (!NullableStringArgument(info, 0, &errors, &namespace_uri)) return;
  RefString name = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  RefString value = StringArgument(info, 2, &errors);
  if (errors.HadError()) return;
  HolderElement(info)->SetAttributeNS(namespace_uri, name, value, &errors);
}

// The second argument is matched as a local name within the namespace, unlike getAttribute, which
// takes the whole qualified name.
void GetAttributeNSMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "getAttributeNS");
  RefString namespace_uri;
  if (!NullableStringArgument(info, 0, &errors, &namespace_uri)) return;
  RefString name = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  ReturnString(info, HolderElement(info)->GetAttributeNS(namespace_uri, name));
}

// click(): a click that script asked for (its events are not trusted), with no mouse events
// before it. Elements of every namespace take it while wrappers have Element's interface.
void ClickMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (HolderElement(info) == nullptr) return;
  DispatchSimulatedClick(HolderElement(info), nullptr, SimulatedClickEvents::kClickOnly,
                         SimulatedClickCreation::kFromScript);
}

// Uses the same argument rules as getAttributeNS, with null allowed for the namespace, but answers
// a boolean and so does not need the value.
void HasAttributeNSMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "hasAttributeNS");
  RefString namespace_uri;
  if (!NullableStringArgument(info, 0, &errors, &namespace_uri)) return;
  RefString name = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  info.GetReturnValue().Set(HolderElement(info)->HasAttributeNS(namespace_uri, name));
}

// RemoveAttributeNS takes no error state: once the arguments are converted, no further error is
// reported from here.
void RemoveAttributeNSMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "removeAttributeNS");
  RefString namespace_uri;
  if (!NullableStringArgument(info, 0, &errors, &namespace_uri)) return;
  RefString name = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  HolderElement(info)->RemoveAttributeNS(namespace_uri, name);
}

// attachShadow(init): `mode` is required and is "open" or "closed"; `delegatesFocus` optional.
void AttachShadowMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "Element", "attachShadow");
  // A missing argument, undefined, null and primitives all fail here, before any member is read.
  // The cast to v8::Object below depends on this test.
  if (info.Length() < 1 || !info[0]->IsObject()) {
    errors.ThrowTypeError(ArgumentKindMessage(1, "an object (a ShadowRootInit)").c_str());
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> init = info[0].As<v8::Object>();
  v8::Local<v8::Value> mode_value;
  // Reading a member can run a script getter. If it throws, V8's exception is already pending, so
  // the method returns without adding an error of its own.
  if (!init->Get(context, MemberName(isolate, "mode")).ToLocal(&mode_value)) return;
  // A dictionary member that is undefined counts as not given, so {} and {mode: undefined} raise
  // the same error.
  if (mode_value->IsUndefined()) {
    errors.ThrowTypeError(
        DictionaryMemberMessage("ShadowRootInit", "mode", kMemberMustBeGiven).c_str());
    return;
  }
  v8::Local<v8::String> mode_text;
  // The value is converted to a string before it is compared, so an object whose toString gives
  // "open" is accepted, while a symbol throws in the conversion.
  if (!mode_value->ToString(context).ToLocal(&mode_text)) return;
  // This object owns the bytes that mode_view points into, so it must live as long as the view is
  // used, down to the AttachShadow call.
  v8::String::Utf8Value mode(isolate, mode_text);
  std::string_view mode_view(*mode, mode.length());
  // The comparison is exact and case-sensitive: "Open" or "open " is refused with a type error.
  if (mode_view != "open" && mode_view != "closed") {
    errors.ThrowTypeError(
        DictionaryMemberMessage("ShadowRootInit", "mode", kModeMustBeKnown).c_str());
    return;
  }
  v8::Local<v8::Value> delegates_value;
  // Read only after mode has passed, so with a bad mode a getter on delegatesFocus does not run.
  if (!init->Get(context, MemberName(isolate, "delegatesFocus")).ToLocal(&delegates_value)) {
    return;
  }
  // Whether the member was given is kept apart from its value, because {delegatesFocus: false} and
  // {} both give false for the value alone.
  bool has_delegates_focus = !delegates_value->IsUndefined();
  bool delegates_focus = has_delegates_focus && delegates_value->BooleanValue(isolate);
  ShadowRoot* root = HolderElement(info)->AttachShadow(
      InternedString(mode_view == "open" ? "open" : "closed").string(), has_delegates_focus,
      delegates_focus, &errors);
  if (!errors.HadError()) ReturnNode(info, root);
}

// The native call made for script decides what may be shown. Reading the root by another route
// could expose a closed shadow root to the page.
void ShadowRootGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderElement(info)->ShadowRootForScript());
}

// classList, whose assignment sets the list's value.
void ClassListGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The holder is passed along with the native object when wrapping. An empty result means no
  // wrapper could be made, and the getter then leaves the return value unset.
  v8::Local<v8::Value> wrapper =
      WrapNative(HolderElement(info)->ClassList(), info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// Assigning to classList does not replace the list object: the text goes to the existing list's
// SetValue, so references script already holds stay valid.
void ClassListSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Element", "classList");
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  HolderElement(info)->ClassList()->SetValue(value);
}

// dataset: the element's data-* attributes as properties, the same map on every read.
void DatasetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The getter only wraps what the element hands out; reads and writes of single data attributes
  // then go through the map's own named handlers.
  v8::Local<v8::Value> wrapper =
      WrapNative(HolderElement(info)->Dataset(), info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// attributes: the element's attribute map, the same one on every read.
void AttributesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Value> wrapper =
      WrapNative(HolderElement(info)->Attributes(), info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// accessibleNode: the element's accessibility properties, made on first use.
void AccessibleNodeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Reading has a side effect on the native side, since the properties object is created if the
  // element has none yet.
  v8::Local<v8::Value> wrapper = WrapNative(HolderElement(info)->EnsureAccessibleProperties(),
                                            info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void StyleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* style = HolderElement(info)->InlineStyleDeclarationObject();
  // An element without an inline style object makes the property read as undefined, not null,
  // because the return value is left unset.
  if (style == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(style, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void MatchesMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "matches");
  RefString selectors = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  // A selector that cannot be used is reported through the error state, and the boolean has no
  // meaning then, so it is returned only without an error.
  bool matches = HolderElement(info)->Matches(selectors, &errors);
  if (!errors.HadError()) info.GetReturnValue().Set(matches);
}

void ClosestMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "closest");
  RefString selectors = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  // The result may be nullptr either because no element matched or because the selector failed;
  // the error state tells the two apart.
  Element* found = HolderElement(info)->Closest(selectors, &errors);
  if (!errors.HadError()) ReturnNode(info, found);
}

// The reflected id and class attributes, outerHTML, the adjacent insertions and attribute nodes.
void ReflectedAttributeGetter(const v8::FunctionCallbackInfo<v8::Value>& info,
                              QualifiedName* name) {
  // An absent attribute reads as "", so element.id is "" where getAttribute("id") gives null.
  RefString value = HolderElement(info)->GetAttributeByQualifiedName(name);
  ReturnString(info, value.IsNull() ? InternedString("").string() : value);
}

// Shared by the id and className setters. The member text serves only the error context, because
// the property and attribute names can differ, as className and class do.
void ReflectedAttributeSetter(const v8::FunctionCallbackInfo<v8::Value>& info, QualifiedName* name,
                              const char* member) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Element", member);
  RefString value = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  // The attribute is addressed by its interned qualified name, so the string-based lookup and name
  // checks of setAttribute are not needed.
  HolderElement(info)->SetAttribute(name, value);
}

void IdGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReflectedAttributeGetter(info, GetDomNames().id_attr);
}
void IdSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReflectedAttributeSetter(info, GetDomNames().id_attr, "id");
}
// tabIndex: the element's tab index (-1 for an HTML element that cannot take the focus); setting
// writes the tabindex attribute.
void TabIndexGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderElement(info)->TabIndex());
}
void TabIndexSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Element", "tabIndex");
  // Wrap conversion takes the value modulo 2^32 into the signed range and drops fractions: 3.7
  // becomes 3 and 4294967295 becomes -1. Out-of-range numbers are therefore not an error.
  int32_t value = ToInt32Fast(info.GetIsolate(), info[0], errors, kWrapConversion);
  if (errors.HadError()) return;
  // The attribute stores the converted number in decimal, not the text script passed: assigning
  // "07" writes "7".
  std::string text = std::to_string(value);
  RefString attribute;
  MakeRefStringFromUtf8(&attribute, text.data(), text.size());
  HolderElement(info)->SetAttribute(GetDomNames().tabindex_attr, attribute);
}
void ClassNameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReflectedAttributeGetter(info, GetDomNames().class_attr);
}
// The property is called className in script, but the value lands in the class attribute, the same
// one classList works on.
void ClassNameSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReflectedAttributeSetter(info, GetDomNames().class_attr, "className");
}

// Outside HTML documents the markup is XML, which throws where XML cannot spell a node.
void OuterHtmlGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kGetterContext, "Element", "outerHTML");
  // Serialising can fail, so the error state is checked before the markup is returned.
  RefString markup = HolderElement(info)->OuterHtml(&errors);
  if (errors.HadError()) return;
  ReturnString(info, markup);
}

// Works as the outerHTML getter does, but on the contents of the element without its own tags.
void InnerHtmlGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kGetterContext, "Element", "innerHTML");
  RefString markup = HolderElement(info)->InnerHtml(&errors);
  if (errors.HadError()) return;
  ReturnString(info, markup);
}

// innerHTML takes null as the empty markup, as outerHTML does.
void InnerHtmlSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Element", "innerHTML");
  RefString markup;
  // Null is kept apart from the text "null" here. A false answer means an error was recorded, and
  // the old content is left alone.
  if (!NullableStringArgument(info, 0, &errors, &markup)) return;
  HolderElement(info)->SetInnerHtml(markup.IsNull() ? InternedString("").string() : markup,
                                    &errors);
}

// Unlike innerHTML, this replaces the element itself. The native call receives the error state
// because the replacement can be refused.
void OuterHtmlSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Element", "outerHTML");
  RefString markup;
  if (!NullableStringArgument(info, 0, &errors, &markup)) return;
  HolderElement(info)->SetOuterHtml(markup.IsNull() ? InternedString("").string() : markup,
                                    &errors);
}

void InsertAdjacentElementMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element",
                           "insertAdjacentElement");
  // The position is converted first, so an exception from it wins over the type error for the
  // second argument. Whether the word is a known position is left to the native call.
  RefString where = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  // Missing arguments and values that are not nodes both end up as nullptr and share one error.
  Node* node = info.Length() > 1 ? NodeOfValue(info.GetIsolate(), info[1]) : nullptr;
  // Text nodes, comments and the like are nodes too, so this test must precede the cast to
  // Element. The message counts from 1, hence 2 for index 1.
  if (node == nullptr || !node->IsElementNode()) {
    errors.ThrowTypeError(ArgumentTypeMessage(2, "Element").c_str());
    return;
  }
  // The result can differ from the argument, for instance be null when the position has no parent
  // to insert into, so the native answer is returned.
  Element* inserted =
      HolderElement(info)->InsertAdjacentElement(where, static_cast<Element*>(node), &errors);
  if (!errors.HadError()) ReturnNode(info, inserted);
}

// Takes text, not a node, and returns nothing to script, in contrast to insertAdjacentElement.
void InsertAdjacentTextMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "insertAdjacentText");
  RefString where = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  RefString text = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  HolderElement(info)->InsertAdjacentText(where, text, &errors);
}

// The markup is parsed by the native call, which reports bad positions and parse failures through
// the error state. Null is not special here and goes through the plain string conversion.
void InsertAdjacentHtmlMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "insertAdjacentHTML");
  RefString where = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  RefString markup = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  HolderElement(info)->InsertAdjacentHtml(where, markup, &errors);
}

// Gives the attribute as a node rather than as its text, so script can keep it and pass it to
// setAttributeNode or removeAttributeNode.
void GetAttributeNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "getAttributeNode");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  ReturnNode(info, HolderElement(info)->GetAttributeNodeByName(name));
}

// A null namespace is allowed and is passed on as a null text, as in getAttributeNS.
void GetAttributeNodeNSMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "getAttributeNodeNS");
  RefString namespace_uri;
  if (!NullableStringArgument(info, 0, &errors, &namespace_uri)) return;
  RefString name = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  ReturnNode(info, HolderElement(info)->GetAttributeNodeNS(namespace_uri, name));
}

// The Attr argument of setAttributeNode and removeAttributeNode (a type error otherwise).
Attr* AttrArgument(const v8::FunctionCallbackInfo<v8::Value>& info, BindingErrorState* errors) {
  Node* node = info.Length() > 0 ? NodeOfValue(info.GetIsolate(), info[0]) : nullptr;
  // Checked before the cast, because NodeOfValue accepts nodes of every type. Callers need only
  // test for nullptr, as the error has been recorded by then.
  if (node == nullptr || !node->IsAttributeNode()) {
    errors->ThrowTypeError(ArgumentTypeMessage(1, "Attr").c_str());
    return nullptr;
  }
  return static_cast<Attr*>(node);
}

void SetAttributeNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "setAttributeNode");
  Attr* attr = AttrArgument(info, &errors);
  if (attr == nullptr) return;
  // The returned node is the attribute that was replaced, if there was one, not the one just set.
  // An error, such as an attribute owned by another element, leaves the result unset.
  Attr* old_attr = HolderElement(info)->SetAttributeNode(attr, &errors);
  if (!errors.HadError()) ReturnNode(info, old_attr);
}

void RemoveAttributeNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "removeAttributeNode");
  Attr* attr = AttrArgument(info, &errors);
  if (attr == nullptr) return;
  // The node itself must belong to this element; matching by name is not enough, so the native
  // call can record an error.
  Attr* removed = HolderElement(info)->RemoveAttributeNode(attr, &errors);
  if (!errors.HadError()) ReturnNode(info, removed);
}

// Geometry and scrolling: offset, client and scroll values, scroll positions (unrestricted
// doubles; non-finite ones scroll to 0), client rectangles and the scroll methods.
template <int32_t (Element::*kRead)()>
void IntGeometryGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The reader is a template argument, so each property in the accessor table gets its own plain
  // function with the signature V8 expects and no data to look up.
  info.GetReturnValue().Set((HolderElement(info)->*kRead)());
}
// Kept separate from the integer getter because scroll positions are doubles and may have a
// fraction.
template <double (Element::*kRead)()>
void ScrollPositionGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set((HolderElement(info)->*kRead)());
}
// The extra member parameter means this cannot serve as a V8 callback itself; the two small
// setters below supply the name for error messages.
template <void (Element::*kWrite)(double)>
void ScrollPositionSetter(const v8::FunctionCallbackInfo<v8::Value>& info, const char* member) {
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Element", member);
  // A conversion that throws leaves the position as it was. NaN and the infinities are not errors
  // and are passed on to the writer.
  double value = ToNumberFast(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  (HolderElement(info)->*kWrite)(value);
}
void ScrollTopSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScrollPositionSetter<&Element::SetScrollTop>(info, "scrollTop");
}
void ScrollLeftSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScrollPositionSetter<&Element::SetScrollLeft>(info, "scrollLeft");
}

// Builds a new object from the numbers, so a rectangle script holds is a snapshot and does not
// follow later layout changes.
void ReturnRect(const v8::FunctionCallbackInfo<v8::Value>& info, const FloatRect& rect) {
  SetReturnValueToWrapper(info, DomRectReadOnly::Create(rect.x, rect.y, rect.width, rect.height));
}

void GetBoundingClientRectMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnRect(info, HolderElement(info)->GetBoundingClientRect());
}

// FIXME: the rectangles come back as an array until a rectangle list interface exists.
void GetClientRectsMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  std::vector<FloatRect> rects = HolderElement(info)->GetClientRects();
  std::vector<FloatQuad> quads;
  // The final size is known, so the vector is allocated once.
  quads.reserve(rects.size());
  for (const FloatRect& r : rects) {
    // Turns each rectangle into four corners, clockwise from the top left. For x 10, y 20, width
    // 30 and height 40 they are (10,20), (40,20), (40,60) and (10,60).
    quads.push_back(FloatQuad{
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}});
  }
  v8::Local<v8::Value> list =
      WrapNative(ClientRectList::Construct(quads), info.Holder(), info.GetIsolate());
  if (!list.IsEmpty()) info.GetReturnValue().Set(list);
}

// One body serves both directions: with kBy the options are an offset from the current position,
// without it they are a target position.
template <bool kBy>
void ScrollMethod(const v8::FunctionCallbackInfo<v8::Value>& info, const char* member) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", member);
  ScrollToOptions options;
  std::string behavior;
  // A false answer means the arguments could not be read, and the element is then not scrolled.
  if (!ReadScrollArguments(info, errors, &options, &behavior)) return;
  if (kBy) {
    HolderElement(info)->ScrollByWithOptions(options);
  } else {
    HolderElement(info)->ScrollToWithOptions(options);
  }
}
// scrollIntoView(alignToTop = true) and scrollIntoViewIfNeeded(centerIfNeeded = true).
// FIXME: an options dictionary (block and inline placement) counts as aligning to the top.
template <void (Element::*kScroll)(bool)>
void ScrollIntoViewMethod(const v8::FunctionCallbackInfo<v8::Value>& info, const char* member) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", member);
  bool flag = true;
  // The flag stays true when the argument is missing, undefined or an object. Other values are
  // converted, so scrollIntoView(null) and scrollIntoView(0) both pass false.
  if (info.Length() > 0 && !info[0]->IsUndefined() && !info[0]->IsObject()) {
    flag = ToBooleanFast(info.GetIsolate(), info[0], errors);
    if (errors.HadError()) return;
  }
  (HolderElement(info)->*kScroll)(flag);
}
// Fixes the native method and the error name in a function of the shape V8 can call; the IfNeeded
// variant below does the same.
void ScrollIntoViewBinding(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScrollIntoViewMethod<&Element::ScrollIntoView>(info, "scrollIntoView");
}
void ScrollIntoViewIfNeededBinding(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScrollIntoViewMethod<&Element::ScrollIntoViewIfNeeded>(info, "scrollIntoViewIfNeeded");
}

void ScrollToMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScrollMethod<false>(info, "scrollTo");
}
void ScrollByMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScrollMethod<true>(info, "scrollBy");
}

// The element's names: its qualified name as the tag name (upper-cased for HTML elements in
// HTML documents), its local name, namespace and prefix (null when it has none).
void TagNameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Reads nodeName() because the DOM defines both names alike for an element; localName() would
  // lose the prefix and the upper-casing.
  ReturnString(info, HolderElement(info)->nodeName());
}
void LocalNameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderElement(info)->localName().string());
}
void NamespaceUriGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderElement(info)->namespaceURI().string());
}
// An element without a prefix passes a null text on, which script sees as null and not as "".
void PrefixGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderElement(info)->prefix().string());
}

// The element relations of an element: its first and last element children, their count, and
// its element siblings.
const MemberEntry kElementAccessors[] = {
    {"assignedSlot", &AssignedSlotGetter, nullptr, nullptr, nullptr, kReader},
    {"firstElementChild", &FirstElementChildGetter, nullptr, nullptr, nullptr, kReader},
    {"lastElementChild", &LastElementChildGetter, nullptr, nullptr, nullptr, kReader},
    {"childElementCount", &ChildElementCountGetter, nullptr, nullptr, nullptr, kReader},
    {"nextElementSibling", &NextElementSiblingGetter, nullptr, nullptr, nullptr, kReader},
    {"previousElementSibling", &PreviousElementSiblingGetter, nullptr, nullptr, nullptr, kReader},
    {"tagName", &TagNameGetter, nullptr, nullptr, nullptr, kReader},
    {"localName", &LocalNameGetter, nullptr, nullptr, nullptr, kReader},
    {"namespaceURI", &NamespaceUriGetter, nullptr, nullptr, nullptr, kReader},
    {"prefix", &PrefixGetter, nullptr, nullptr, nullptr, kReader},
    {"accessibleNode", &AccessibleNodeGetter, nullptr, nullptr, nullptr, kReader},
    {"attributes", &AttributesGetter, nullptr, nullptr, nullptr, kReader},
    {"children", &CollectionGetter<kChildrenCollection>, nullptr, nullptr, nullptr, kReader},
    {"classList", &ClassListGetter, &ClassListSetter, nullptr, nullptr, kReader},
    {"dataset", &DatasetGetter, nullptr, nullptr, nullptr, kReader},
    {"id", &IdGetter, &IdSetter, nullptr, nullptr, kReader},
    {"className", &ClassNameGetter, &ClassNameSetter, nullptr, nullptr, kReader},
    {"tabIndex", &TabIndexGetter, &TabIndexSetter, nullptr, nullptr, kReader},
    {"clientHeight", &IntGeometryGetter<&Element::ClientHeight>, nullptr, nullptr, nullptr,
     kReader},
    {"clientLeft", &IntGeometryGetter<&Element::ClientLeft>, nullptr, nullptr, nullptr, kReader},
    {"clientTop", &IntGeometryGetter<&Element::ClientTop>, nullptr, nullptr, nullptr, kReader},
    {"clientWidth", &IntGeometryGetter<&Element::ClientWidth>, nullptr, nullptr, nullptr, kReader},
    {"scrollHeight", &IntGeometryGetter<&Element::ScrollHeight>, nullptr, nullptr, nullptr,
     kReader},
    {"scrollLeft", &ScrollPositionGetter<&Element::ScrollLeft>, &ScrollLeftSetter, nullptr, nullptr,
     kReader},
    {"scrollTop", &ScrollPositionGetter<&Element::ScrollTop>, &ScrollTopSetter, nullptr, nullptr,
     kReader},
    {"scrollWidth", &IntGeometryGetter<&Element::ScrollWidth>, nullptr, nullptr, nullptr, kReader},
    {"innerHTML", &InnerHtmlGetter, &InnerHtmlSetter, nullptr, nullptr, kReader},
    {"outerHTML", &OuterHtmlGetter, &OuterHtmlSetter, nullptr, nullptr, kReader},
    {"shadowRoot", &ShadowRootGetter, nullptr, nullptr, nullptr, kReader},
    {"style", &StyleGetter, nullptr, nullptr, nullptr, kReader},
};

// computedStyleMap(): the style layer's typed map of the element's computed style; undefined
// without a style layer.
void ComputedStyleMapMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The style layer is reached through the installed services, so the element code need not depend
  // on it.
  WrappableObject* map =
      DomServices::Current().style->ComputedStyleMapOf(*static_cast<Element*>(HolderNode(info)));
  // Returning without a value is what makes the call give undefined.
  if (map == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(map, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// Focus and blur, of every element until the HTML element's own interface holds them.
void FocusMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // A script's focus keeps what a text field had selected (selection behaviour 1, restore).
  if (Element* element = HolderElement(info)) element->Focus(FocusRequest{1, 0});
}

void BlurMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Does nothing when the holder yields no element.
  if (Element* element = HolderElement(info)) element->Blur();
}

// Pointer capture: setPointerCapture(pointerId) asks that the pointer's events come to the
// element (NotFoundError for an id no active pointer has, InvalidStateError for an element
// outside its document), releasePointerCapture(pointerId) takes the request back (NotFoundError
// as above), hasPointerCapture(pointerId) says whether the element holds the capture. The frame's
// pointer handling keeps the capture.
enum class PointerCaptureCall { kSet, kRelease, kHas };

// Holds the argument checks the three calls share and then branches. The order of the tests
// matters: the query answers first, then the pointer id is checked, then the release is done, and
// only a set needs a connected element.
void PointerCaptureOperation(const v8::FunctionCallbackInfo<v8::Value>& info,
                             PointerCaptureCall call, const char* name) {
  Element* element = HolderElement(info);
  if (element == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", name);
  if (info.Length() < 1) {
    errors.ThrowTypeError(ArgumentCountMessage(1, 0).c_str());
    return;
  }
  // Identifiers wrap into the signed 32-bit range, so 4294967297 is treated as pointer 1.
  int32_t pointer_id = ConvertToInt32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  Document* document = element->document();
  // A document that is not shown in a frame has none, and each branch below has to allow for
  // nullptr.
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  DomFrameHooks& frames = *DomServices::Current().frame;
  // Answered before the id is checked, so asking about an unknown pointer, or in a document
  // without a frame, gives false instead of an exception.
  if (call == PointerCaptureCall::kHas) {
    info.GetReturnValue().Set(frame != nullptr &&
                              frames.HasPointerCapture(frame, pointer_id, element));
    return;
  }
  // A missing frame is treated like an unknown id, since no pointer can be active there. The test
  // also keeps a null frame away from the hook calls below.
  if (frame == nullptr || !frames.IsActivePointerId(frame, pointer_id)) {
    errors.ThrowDomException(kNotFoundErrorCode, "No pointer of this id is active.");
    return;
  }
  // Handled before the connection test so that an element already removed from its document can
  // still give up its capture.
  if (call == PointerCaptureCall::kRelease) {
    frames.ReleasePointerCapture(frame, pointer_id, element);
    return;
  }
  // Only setting gets this far. The id check ran first, so a detached element with an unknown id
  // gets NotFoundError, not InvalidStateError.
  if (!element->IsConnected()) {
    errors.ThrowDomException(kInvalidStateErrorCode, "The element is not in its document.");
    return;
  }
  frames.SetPointerCapture(frame, pointer_id, element);
}

// The three callbacks differ only in the operation and in the name used for error messages.
void SetPointerCaptureMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PointerCaptureOperation(info, PointerCaptureCall::kSet, "setPointerCapture");
}
void ReleasePointerCaptureMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PointerCaptureOperation(info, PointerCaptureCall::kRelease, "releasePointerCapture");
}
void HasPointerCaptureMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PointerCaptureOperation(info, PointerCaptureCall::kHas, "hasPointerCapture");
}

// Some rows share a function: scroll and scrollTo do the same, and setAttributeNodeNS reuses
// setAttributeNode because an Attr already carries its namespace. The animate row points at a
// forwarding function, not at the animation engine's own. The two macros at the end add the rows
// for the child-node and parent-node conveniences.
const MethodEntry kElementMethods[] = {
    {"attachShadow", &AttachShadowMethod, 1, kMethod},
    {"setPointerCapture", &SetPointerCaptureMethod, 1, kMethod},
    {"releasePointerCapture", &ReleasePointerCaptureMethod, 1, kMethod},
    {"hasPointerCapture", &HasPointerCaptureMethod, 1, kMethod},
    {"focus", &FocusMethod, 0, kMethod},
    {"blur", &BlurMethod, 0, kMethod},
    {"click", &ClickMethod, 0, kMethod},
    {"computedStyleMap", &ComputedStyleMapMethod, 0, kMethod},
    {"insertAdjacentElement", &InsertAdjacentElementMethod, 2, kMethod},
    {"insertAdjacentText", &InsertAdjacentTextMethod, 2, kMethod},
    {"insertAdjacentHTML", &InsertAdjacentHtmlMethod, 2, kMethod},
    {"getAttributeNode", &GetAttributeNodeMethod, 1, kMethod},
    {"getAttributeNodeNS", &GetAttributeNodeNSMethod, 2, kMethod},
    {"setAttributeNode", &SetAttributeNodeMethod, 1, kMethod},
    {"setAttributeNodeNS", &SetAttributeNodeMethod, 1, kMethod},
    {"removeAttributeNode", &RemoveAttributeNodeMethod, 1, kMethod},
    {"getAttribute", &GetAttributeMethod, 1, kMethod},
    {"hasAttribute", &HasAttributeMethod, 1, kMethod},
    {"hasAttributes", &HasAttributesMethod, 0, kMethod},
    {"getAttributeNames", &GetAttributeNamesMethod, 0, kMethod},
    {"toggleAttribute", &ToggleAttributeMethod, 1, kMethod},
    {"setAttribute", &SetAttributeMethod, 2, kMethod},
    {"removeAttribute", &RemoveAttributeMethod, 1, kMethod},
    {"hasAttributeNS", &HasAttributeNSMethod, 2, kMethod},
    {"removeAttributeNS", &RemoveAttributeNSMethod, 2, kMethod},
    {"getAttributeNS", &GetAttributeNSMethod, 2, kMethod},
    {"setAttributeNS", &SetAttributeNSMethod, 3, kMethod},
    {"getElementsByTagName", &GetElementsByTagNameMethod, 1, kMethod},
    {"getElementsByTagNameNS", &GetElementsByTagNameNSMethod, 2, kMethod},
    {"getElementsByClassName", &GetElementsByClassNameMethod, 1, kMethod},
    {"querySelector", &QuerySelectorMethod, 1, kMethod},
    {"querySelectorAll", &QuerySelectorAllMethod, 1, kMethod},
    {"matches", &MatchesMethod, 1, kMethod},
    {"closest", &ClosestMethod, 1, kMethod},
    {"getBoundingClientRect", &GetBoundingClientRectMethod, 0, kMethod},
    {"getClientRects", &GetClientRectsMethod, 0, kMethod},
    {"scroll", &ScrollToMethod, 0, kMethod},
    {"scrollTo", &ScrollToMethod, 0, kMethod},
    {"scrollBy", &ScrollByMethod, 0, kMethod},
    {"scrollIntoView", &ScrollIntoViewBinding, 0, kMethod},
    {"scrollIntoViewIfNeeded", &ScrollIntoViewIfNeededBinding, 0, kMethod},
    {"animate", &ElementAnimateMethod, 1, kMethod},
    KILN_CHILD_NODE_METHODS,
    KILN_PARENT_NODE_METHODS,
};

// One pointer for the whole process, shared by all isolates and worlds and read without a lock. It
// is null until the animation engine installs its method.
v8::FunctionCallback g_animate_method = nullptr;

}  // namespace

// A later call replaces the earlier method, and nullptr brings the type error back.
void SetElementAnimateMethod(v8::FunctionCallback method) { g_animate_method = method; }

// Defined outside the unnamed namespace because the hook header declares it. The pointer is read
// on each call, so templates made before the animation engine started pick up its method too.
void ElementAnimateMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (g_animate_method != nullptr) {
    // The installed method receives the untouched call info, so it does its own argument checks
    // and sets the result itself.
    g_animate_method(info);
    return;
  }
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "animate");
  errors.ThrowTypeError("Animations are not available here.");
}

namespace {

// Groups the two callbacks of the binding record. Install fills a new template, and Template is
// the entry that looks one up for the isolate and world and passes Install for the case where it
// has to be made.
struct ElementInterface {
  static void Install(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
    // Asking for Node's template here makes sure the parent exists in the same world, so elements
    // inherit the node members through the prototype chain.
    SetUpInterfaceTemplate(isolate, t, kElementName, NodeTemplate(isolate, world), 2);
    // Shared by the tables and by the two added groups below, so that all of them refuse a
    // receiver that is not an element.
    v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
    DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                    kElementAccessors, std::size(kElementAccessors));
    DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kElementMethods, std::size(kElementMethods));
    // These members live in other files but go on the same template, so they must be added while
    // it is being installed, before objects are made from it.
    InstallElementFullScreenMembers(isolate, world, t, signature);
    InstallElementScrollCustomizationMembers(isolate, world, t, signature);
  }
  static v8::Local<v8::FunctionTemplate> Template(v8::Isolate* isolate, const ScriptWorld& world) {
    return FindOrCreateInterfaceTemplate(isolate, world, &Element::kWrapperTypeRecord, &Install);
  }
};

}  // namespace

// Declared extern first so that the const definition below has external linkage and can be named
// elsewhere.
extern const WrapperTypeRecordBinding kElementRecordBinding;
// Registers three things under Element's type record: the record itself, the way to get a
// template, and the tracing function that node wrappers share.
const WrapperTypeRecordBinding kElementRecordBinding(Element::kWrapperTypeRecord,
                                                     &ElementInterface::Template,
                                                     &TraceNodeWrappers);

}  // namespace engine
