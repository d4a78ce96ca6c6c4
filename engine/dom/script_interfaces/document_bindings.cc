// The script interface of Document: the domain accessor, cookie, referrer and lastModified, the
// document element, body, head, title, doctype, address, compatibility mode and encoding, the
// ready state, visibility and the focused element, designMode, implementation, the style sheets
// and fonts the style layer gives, the collections, the element, text, comment, attribute,
// fragment, event, range and traversal factories, importNode and adoptNode, open, write, writeln
// and close, the point, collection and selector queries and the parent-node conveniences; the
// full-screen members and those the HTML layer installs (document_members_hook.h) are added to
// the same template. The operations that change the tree run the custom element reactions they
// queue before returning.

#include <v8.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/bindings/contexts/script_call.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/dom/custom/custom_element_reactions_stack.h"
#include "engine/dom/documents/dom_implementation.h"
#include "engine/dom/events/event.h"
#include "engine/dom/hooks/document_command_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/script_interfaces/document_members_hook.h"
#include "engine/dom/script_interfaces/full_screen_bindings.h"
#include "engine/dom/script_interfaces/node_binding_helpers.h"
#include "engine/dom/script_interfaces/node_wrapper_values.h"
#include "engine/dom/script_interfaces/range_bindings.h"
#include "engine/dom/script_interfaces/traversal_bindings.h"
#include "engine/dom/script_interfaces/xpath_bindings.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {

// document.registerElement (legacy_custom_element_bindings.cc).
void RegisterElementMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
namespace {

using node_bindings::ChildElementCountGetter;
using node_bindings::CollectionGetter;
using node_bindings::FirstElementChildGetter;
using node_bindings::GetElementByIdMethod;
using node_bindings::GetElementsByClassNameMethod;
using node_bindings::GetElementsByTagNameMethod;
using node_bindings::GetElementsByTagNameNSMethod;
using node_bindings::HolderNode;
using node_bindings::HolderParent;
using node_bindings::kMethod;
using node_bindings::kReader;
using node_bindings::LastElementChildGetter;
using node_bindings::NodeArgument;
using node_bindings::NodeTemplate;
using node_bindings::NullableStringArgument;
using node_bindings::QuerySelectorAllMethod;
using node_bindings::QuerySelectorMethod;
using node_bindings::ReturnElementFromPoint;
using node_bindings::ReturnElementsFromPoint;
using node_bindings::ReturnList;
using node_bindings::ReturnString;
using node_bindings::StringArgument;
using node_bindings::TraceNodeWrappers;

// Document: a Node with the domain accessor.
Document* DocumentOfHolder(v8::Local<v8::Object> holder) {
  // The domain accessor is installed without a signature, so the holder may be an object of
  // another kind. The field count is tested before NativeOfWrapper looks inside, and the record is
  // compared before the cast. The other callbacks skip this work because their signature does it.
  if (holder->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(holder);
  if (native == nullptr || native->GetWrapperTypeRecord() != &Document::kWrapperTypeRecord) {
    return nullptr;
  }
  // Goes down by way of Node, following the class hierarchy one step at a time. The record
  // comparison above is what justifies both steps.
  return static_cast<Document*>(static_cast<Node*>(native));
}

void DomainGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  Document* document = DocumentOfHolder(info.Holder());
  // A holder that is not a document leaves the result unset, so the property reads as undefined
  // and no exception is thrown.
  if (document == nullptr) return;
  info.GetReturnValue().Set(EngineStringFromText(info.GetIsolate(), document->domain().c_str()));
}

void DomainSetter(v8::Local<v8::Name>, v8::Local<v8::Value> value,
                  const v8::PropertyCallbackInfo<void>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Document* document = DocumentOfHolder(info.Holder());
  if (document == nullptr) return;
  BindingErrorState errors(isolate, kSetterContext, "Document", "domain");
  v8::Local<v8::String> text;
  // Converting can run script and throw. The exception is then already pending, so the setter
  // leaves without adding one and the domain stays as it was.
  if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&text)) return;
  v8::String::Utf8Value domain(isolate, text);
  // The byte length goes along with the pointer, so a NUL character inside the text does not cut
  // it short. Whether the domain is acceptable is decided by the document, which reports through
  // errors.
  document->SetDomain(std::string(*domain, domain.length()), &errors);
}

// document.cookie, referrer and lastModified.
void CookieGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kGetterContext, "Document", "cookie");
  // Two outcomes have to be kept apart: a refusal recorded in errors, which script sees as an
  // exception, and a null text without an error, which reads as the empty string.
  RefString cookie = static_cast<Document*>(HolderNode(info))->Cookie(&errors);
  // A document that may not use cookies reads the empty text.
  if (!errors.HadError())
    ReturnString(info, cookie.IsNull() ? InternedString("").string() : cookie);
}

void CookieSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Document", "cookie");
  RefString value = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  static_cast<Document*>(HolderNode(info))->SetCookie(value, &errors);
}

void ReferrerGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RefString referrer = static_cast<Document*>(HolderNode(info))->Referrer();
  // A document without a referrer reads as the empty string and not as whatever a null text would
  // become.
  ReturnString(info, referrer.IsNull() ? InternedString("").string() : referrer);
}

void LastModifiedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, static_cast<Document*>(HolderNode(info))->LastModified());
}

void DocumentElementGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, static_cast<Document*>(HolderNode(info))->documentElement());
}

void DesignModeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The mode is kept as a flag and turned into text here, so reading gives "on" or "off" in lower
  // case, whatever spelling was assigned.
  bool on = static_cast<Document*>(HolderNode(info))->InDesignMode();
  ReturnString(info, InternedString(on ? "on" : "off").string());
}

void DesignModeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Document", "designMode");
  RefString value = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  // The text goes on unexamined; SetDesignMode decides what an unknown word does.
  static_cast<Document*>(HolderNode(info))->SetDesignMode(value);
}

void ImplementationGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  DomImplementationObject* implementation =
      static_cast<Document*>(HolderNode(info))->implementation();
  v8::Local<v8::Value> wrapper = WrapNative(implementation, info.Holder(), info.GetIsolate());
  // The object is not a Node, so it is wrapped directly instead of through ReturnNode. An empty
  // handle means that wrapping failed, and the result is left unset. The same two steps recur in
  // the getters below.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The list comes from the style layer; without one the attribute reads as undefined.
void StyleSheetsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* list =
      DomServices::Current().style->StyleSheetsOf(*static_cast<Document*>(HolderNode(info)));
  if (list == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(list, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void FontsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* fonts =
      DomServices::Current().style->FontsOf(*static_cast<Document*>(HolderNode(info)));
  if (fonts == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(fonts, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// document.timeline: made on first request by the animation layer (null without one).
void TimelineGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* timeline = static_cast<Document*>(HolderNode(info))->EnsureAnimationTimeline();
  // Differs on purpose from the style sheet and font getters: a missing timeline is answered with
  // an explicit null, where those leave the result unset and read as undefined.
  if (timeline == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(timeline, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The derived elements and texts: body, head, title, the scrolling element, the ready state and
// the content type.
Document* HolderDocument(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<Document*>(HolderNode(info));
}

void BodyGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderDocument(info)->Body());
}

void BodySetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Opened before the arguments are read and closed last, when the error state is already gone.
  // Replacing the body can queue custom element reactions, and they have to run before control
  // returns to script.
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Document", "body");
  Node* node = nullptr;
  // The true lets null through as a valid argument, so node may still be null below. The import
  // and adopt methods pass false and use the node without a test.
  if (!NodeArgument(info, 0, true, &errors, &node)) return;
  // This has to stand before the cast to Element, which checks nothing. Null skips it and goes on
  // to SetBody, which has the error state to report through. A text node or an SVG element is
  // refused here with a TypeError.
  if (node != nullptr && !node->IsHtmlElement()) {
    errors.ThrowTypeError(ValueTypeMessage("HTMLElement").c_str());
    return;
  }
  HolderDocument(info)->SetBody(static_cast<Element*>(node), &errors);
}

void HeadGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderDocument(info)->HeadElement());
}

void TitleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderDocument(info)->title());
}

void TitleSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Setting the title may change the tree under the title element, so it needs the reaction scope
  // just as the body setter does.
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Document", "title");
  RefString text = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  HolderDocument(info)->SetTitle(text);
}

void ScrollingElementGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderDocument(info)->ScrollingElementForBinding());
}

void ReadyStateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderDocument(info)->ReadyStateText());
}

void ContentTypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderDocument(info)->ContentType());
}

// The document's address (URL and documentURI), its doctype, its compatibility mode
// ("BackCompat" in quirks mode, else "CSS1Compat") and the name of the encoding its text was
// decoded with (characterSet, with charset and inputEncoding as its older names).
void DocumentUrlGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // A document made without an address (by script, say) is about:blank.
  const std::string& url = HolderDocument(info)->url();
  info.GetReturnValue().Set(
      EngineStringFromText(info.GetIsolate(), url.empty() ? "about:blank" : url.c_str()));
}
void DoctypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderDocument(info)->doctype());
}
void CompatModeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(EngineStringFromText(
      info.GetIsolate(), HolderDocument(info)->InQuirksMode() ? "BackCompat" : "CSS1Compat"));
}
void CharacterSetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The encoding may have no name; the null pointer is then replaced by the empty string before it
  // reaches the text conversion.
  const char* name = HolderDocument(info)->encoding_data().encoding.name();
  info.GetReturnValue().Set(EngineStringFromText(info.GetIsolate(), name != nullptr ? name : ""));
}

// The page's visibility as the document sees it: "visible" or "hidden", and whether hidden.
void VisibilityStateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Both visibility getters compare with the one hidden state, so they cannot contradict each
  // other, and a state other than hidden reads as "visible".
  bool hidden = HolderDocument(info)->PageVisibilityState() == kPageVisibilityHidden;
  RefString text;
  MakeRefString(&text, hidden ? "hidden" : "visible");
  ReturnString(info, text);
}

void HiddenGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderDocument(info)->PageVisibilityState() == kPageVisibilityHidden);
}

// The focused element as the document sees it (the host of a focused element in a shadow tree);
// without one, the body of an HTML document, else the document element.
void ActiveElementGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Document* document = HolderDocument(info);
  // The adjusted element is asked for first and, when there is one, ends the getter. The keyboard
  // target is the fallback and is passed on as it comes.
  if (Element* focused = document->AdjustedFocusedElement()) {
    ReturnNode(info, focused);
    return;
  }
  ReturnNode(info, document->KeyboardEventTarget());
}

// Some rows share a callback and so give equal answers: URL with documentURI, and characterSet
// with charset and inputEncoding. Plugins and embeds name the same collection type. A new alias
// needs just another row. A null in the third column makes the member read-only, and cookie, body,
// title and designMode are the rows that fill it.
const MemberEntry kDocumentAccessors[] = {
    {"hidden", &HiddenGetter, nullptr, nullptr, nullptr, kReader},
    {"visibilityState", &VisibilityStateGetter, nullptr, nullptr, nullptr, kReader},
    {"documentElement", &DocumentElementGetter, nullptr, nullptr, nullptr, kReader},
    {"URL", &DocumentUrlGetter, nullptr, nullptr, nullptr, kReader},
    {"documentURI", &DocumentUrlGetter, nullptr, nullptr, nullptr, kReader},
    {"doctype", &DoctypeGetter, nullptr, nullptr, nullptr, kReader},
    {"compatMode", &CompatModeGetter, nullptr, nullptr, nullptr, kReader},
    {"characterSet", &CharacterSetGetter, nullptr, nullptr, nullptr, kReader},
    {"charset", &CharacterSetGetter, nullptr, nullptr, nullptr, kReader},
    {"inputEncoding", &CharacterSetGetter, nullptr, nullptr, nullptr, kReader},
    {"cookie", &CookieGetter, &CookieSetter, nullptr, nullptr, kReader},
    {"referrer", &ReferrerGetter, nullptr, nullptr, nullptr, kReader},
    {"lastModified", &LastModifiedGetter, nullptr, nullptr, nullptr, kReader},
    {"body", &BodyGetter, &BodySetter, nullptr, nullptr, kReader},
    {"head", &HeadGetter, nullptr, nullptr, nullptr, kReader},
    {"title", &TitleGetter, &TitleSetter, nullptr, nullptr, kReader},
    {"scrollingElement", &ScrollingElementGetter, nullptr, nullptr, nullptr, kReader},
    {"readyState", &ReadyStateGetter, nullptr, nullptr, nullptr, kReader},
    {"contentType", &ContentTypeGetter, nullptr, nullptr, nullptr, kReader},
    {"designMode", &DesignModeGetter, &DesignModeSetter, nullptr, nullptr, kReader},
    {"implementation", &ImplementationGetter, nullptr, nullptr, nullptr, kReader},
    {"styleSheets", &StyleSheetsGetter, nullptr, nullptr, nullptr, kReader},
    {"fonts", &FontsGetter, nullptr, nullptr, nullptr, kReader},
    {"timeline", &TimelineGetter, nullptr, nullptr, nullptr, kReader},
    {"children", &CollectionGetter<kChildrenCollection>, nullptr, nullptr, nullptr, kReader},
    {"firstElementChild", &FirstElementChildGetter, nullptr, nullptr, nullptr, kReader},
    {"lastElementChild", &LastElementChildGetter, nullptr, nullptr, nullptr, kReader},
    {"childElementCount", &ChildElementCountGetter, nullptr, nullptr, nullptr, kReader},
    {"activeElement", &ActiveElementGetter, nullptr, nullptr, nullptr, kReader},
    {"images", &CollectionGetter<kDocumentImagesCollection>, nullptr, nullptr, nullptr, kReader},
    {"embeds", &CollectionGetter<kDocumentEmbedsCollection>, nullptr, nullptr, nullptr, kReader},
    {"applets", &CollectionGetter<kDocumentAppletsCollection>, nullptr, nullptr, nullptr, kReader},
    {"plugins", &CollectionGetter<kDocumentEmbedsCollection>, nullptr, nullptr, nullptr, kReader},
    {"forms", &CollectionGetter<kDocumentFormsCollection>, nullptr, nullptr, nullptr, kReader},
    {"links", &CollectionGetter<kDocumentLinksCollection>, nullptr, nullptr, nullptr, kReader},
    {"anchors", &CollectionGetter<kDocumentAnchorsCollection>, nullptr, nullptr, nullptr, kReader},
    {"scripts", &CollectionGetter<kDocumentScriptsCollection>, nullptr, nullptr, nullptr, kReader},
};

// The is member of an element creation options dictionary at `index`; null when there is none
// (a string in its place is an old form that names nothing). False when reading it threw.
bool IsValueArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                     BindingErrorState* errors, RefString* out) {
  *out = RefString();
  // A missing or non-object argument counts as success with a null result, so createElement("a",
  // "b") goes on as if no options were given.
  if (info.Length() <= index || !info[index]->IsObject()) return true;
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> is;
  // Reading the member can run a getter that throws. That exception is pending in V8 and is not
  // recorded in errors, so callers have to test the returned bool and not errors.HadError().
  if (!info[index].As<v8::Object>()->Get(context, MemberName(isolate, "is")).ToLocal(&is)) {
    return false;
  }
  // An undefined member is the same as none. Null is not: it is converted and becomes the text
  // "null".
  if (is->IsUndefined()) return true;
  *out = ConvertToRefString(isolate, is, *errors);
  return !errors->HadError();
}

void CreateElementMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Creating an element can queue reactions for a custom element, and the scope runs them before
  // script gets control back. Declared first, it outlives the error state and the converted texts.
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "createElement");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  RefString is_value;
  // Converted after the name, as script can observe. The return value is the test here because a
  // throwing getter does not show in errors.
  if (!IsValueArgument(info, 1, &errors, &is_value)) return;
  Element* element =
      static_cast<Document*>(HolderNode(info))->CreateElement(name, is_value, &errors);
  // The error decides, not the pointer: a name that the document rejects leaves an exception and
  // no return value.
  if (!errors.HadError()) ReturnNode(info, element);
}

void CreateElementNSMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "createElementNS");
  RefString namespace_uri;
  // The namespace may be null, which is why this helper reports through a bool and an out
  // parameter: a null text is a valid result here and not a sign of failure.
  if (!NullableStringArgument(info, 0, &errors, &namespace_uri)) return;
  RefString name = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  RefString is_value;
  // At index 2 here, as the namespace takes the first place; createElement reads it at index 1.
  if (!IsValueArgument(info, 2, &errors, &is_value)) return;
  Element* element = static_cast<Document*>(HolderNode(info))
                         ->CreateElementNS(namespace_uri, name, is_value, &errors);
  if (!errors.HadError()) ReturnNode(info, element);
}

void CreateTextNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "createTextNode");
  RefString data = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  // Making a text node takes no error state, so once the text is converted nothing more has to be
  // tested.
  ReturnNode(info, static_cast<Document*>(HolderNode(info))->CreateTextNode(data));
}

void CreateCommentMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "createComment");
  RefString data = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  ReturnNode(info, static_cast<Document*>(HolderNode(info))->CreateComment(data));
}

void CreateProcessingInstructionMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document",
                           "createProcessingInstruction");
  RefString target = StringArgument(info, 0, &errors);
  // Tested between the two conversions, so a target that fails to convert keeps the data's
  // toString from running.
  if (errors.HadError()) return;
  RefString data = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  ProcessingInstruction* made =
      static_cast<Document*>(HolderNode(info))->CreateProcessingInstruction(target, data, &errors);
  // The document can refuse the target or the data, so the result is returned after the error test
  // and not unconditionally as for text and comments.
  if (!errors.HadError()) ReturnNode(info, made);
}

void CreateDocumentFragmentMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, static_cast<Document*>(HolderNode(info))->CreateDocumentFragment());
}

void ImportNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "importNode");
  Node* node = nullptr;
  // False refuses null, so node is set once this test is passed.
  if (!NodeArgument(info, 0, false, &errors, &node)) return;
  // A missing second argument means a shallow copy. BooleanValue neither runs script nor throws,
  // so no error test follows.
  bool deep = info.Length() > 1 && info[1]->BooleanValue(info.GetIsolate());
  // The argument stays where it is and script gets the copy. AdoptNode below hands back the node
  // that the document took over.
  Node* copy = static_cast<Document*>(HolderNode(info))->ImportNode(node, deep, &errors);
  if (!errors.HadError()) ReturnNode(info, copy);
}

void AdoptNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Moving a node to another document can queue reactions for the custom elements in it, so the
  // scope has to be open before AdoptNode is called.
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "adoptNode");
  Node* node = nullptr;
  if (!NodeArgument(info, 0, false, &errors, &node)) return;
  Node* adopted = static_cast<Document*>(HolderNode(info))->AdoptNode(node, &errors);
  if (!errors.HadError()) ReturnNode(info, adopted);
}

void CreateAttributeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "createAttribute");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  Attr* attr = static_cast<Document*>(HolderNode(info))->CreateAttribute(name, &errors);
  if (!errors.HadError()) ReturnNode(info, attr);
}

void CreateAttributeNSMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "createAttributeNS");
  RefString namespace_uri;
  // Namespace first, then the qualified name, the order in which script passes them. A failure in
  // the first leaves the second unconverted.
  if (!NullableStringArgument(info, 0, &errors, &namespace_uri)) return;
  RefString name = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  Attr* attr =
      static_cast<Document*>(HolderNode(info))->CreateAttributeNS(namespace_uri, name, &errors);
  if (!errors.HadError()) ReturnNode(info, attr);
}

void CreateEventMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "createEvent");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  Event* event = static_cast<Document*>(HolderNode(info))->CreateEventForScript(name, &errors);
  // Two tests, because the event may be null without an error having been recorded; script then
  // gets undefined. An event is not a Node, so it is wrapped directly below.
  if (errors.HadError() || event == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(event, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// document.open, write, writeln and close. The writes join their arguments' texts.
void WriteArguments(const v8::FunctionCallbackInfo<v8::Value>& info, const char* name, bool line) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", name);
  std::vector<RefString> texts;
  // All arguments are converted before a single one is written. In write("a", bad), where bad
  // throws from toString, the document receives nothing, not even "a". Numbers and null go in as
  // their texts, so write(1, null) passes "1" and "null".
  for (int i = 0; i < info.Length(); ++i) {
    texts.push_back(ConvertToRefString(info.GetIsolate(), info[i], errors));
    if (errors.HadError()) return;
  }
  // Keeps the list from being empty, so a call without arguments still reaches the document, with
  // one empty text. For writeln that is the case of a bare line end.
  if (texts.empty()) texts.push_back(InternedString("").string());
  Document* document = HolderDocument(info);
  if (line) {
    document->WriteLineStrings(texts, nullptr, &errors);
  } else {
    document->WriteStrings(texts, nullptr, &errors);
  }
}

void WriteMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WriteArguments(info, "write", false);
}

void WritelnMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WriteArguments(info, "writeln", true);
}

// The document of the window whose script is running (the entered context's), or null.
Document* EnteredDocument(v8::Isolate* isolate) {
  // Asked first because outside a context there is no entered one to look up.
  if (!isolate->InContext()) return nullptr;
  ExecutionContext* owner = ResolveScriptContextOwner(isolate->GetEnteredOrMicrotaskContext());
  // The owner may be something other than a document, so its kind is tested before the cast.
  // Callers have to be ready for null.
  return owner != nullptr && owner->IsDocument() ? static_cast<Document*>(owner) : nullptr;
}

// document.open(url, name, features): the window's open as the global of the document's frame
// in the calling world answers it, with all the arguments. Nothing without a frame or a global.
void OpenWindowThroughDocument(const v8::FunctionCallbackInfo<v8::Value>& info,
                               Document* document) {
  v8::Isolate* isolate = info.GetIsolate();
  // A document without a frame has no window to open from; script gets undefined and no exception.
  if (document->frame() == nullptr) return;
  // The proxy is the one for the world of the running script, so a script in another world finds
  // its own global's members and not those of the page.
  v8::Local<v8::Value> proxy = GlobalProxyForWorld(document->frame(), isolate);
  if (proxy.IsEmpty() || !proxy->IsObject()) return;
  v8::Local<v8::Object> global = proxy.As<v8::Object>();
  v8::Local<v8::Value> open;
  // Read as an ordinary property, so a window.open that script has replaced is the one that gets
  // called.
  if (!global->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, "open"))
           .ToLocal(&open)) {
    return;  // the getter threw: the exception goes on to the caller
  }
  if (!open->IsFunction()) {
    // Created on this path alone, just to phrase the TypeError. The exceptions of the getter and
    // of the called function are passed on as they are.
    BindingErrorState errors(isolate, kOperationContext, "Document", "open");
    errors.ThrowTypeError("The window's open member is not a function.");
    return;
  }
  std::vector<v8::Local<v8::Value>> arguments;
  // Everything is forwarded, including arguments beyond the third, so the window's own function
  // judges them.
  for (int i = 0; i < info.Length(); ++i) arguments.push_back(info[i]);
  v8::Local<v8::Value> result;
  // The global is the receiver, as if script had written window.open(...). If the call fails, the
  // result stays unset and the exception goes on to the caller.
  if (CallScriptFunctionGuarded(&result, open.As<v8::Function>(), document, global,
                                static_cast<int>(arguments.size()), arguments.data(), isolate) &&
      !result.IsEmpty()) {
    info.GetReturnValue().Set(result);
  }
}

// document.open(): reopens the document for new content and answers it; with three arguments
// or more it opens a window instead.
void OpenMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Document* document = HolderDocument(info);
  // Counts the arguments passed and not their values, so open(undefined, undefined, undefined)
  // takes the window path too. The choice is made before the reaction scope opens, which serves
  // the reopening path.
  if (info.Length() >= 3) {
    OpenWindowThroughDocument(info, document);
    return;
  }
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "open");
  // The document whose script made the call goes along as well, since it need not be the one being
  // opened. It may be null.
  document->Open(EnteredDocument(info.GetIsolate()), &errors);
  // The holder is already this document's wrapper, so it is returned as it stands and
  // document.open() === document holds.
  if (!errors.HadError()) info.GetReturnValue().Set(info.Holder());
}

void CloseMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "close");
  HolderDocument(info)->CloseForBinding(&errors);
}

void GetElementsByNameMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "getElementsByName");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  // The list is kept by the parent under its type and the name, which is why the name is interned
  // first: it serves as part of the key.
  ReturnList(info,
             HolderParent(info)->EnsureCachedCollection(kNameNodeListType, InternedString(name)));
}

void ElementFromPointMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnElementFromPoint(info, *HolderDocument(info), "Document");
}
void ElementsFromPointMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnElementsFromPoint(info, *HolderDocument(info), "Document");
}

// The command queries: the name converted to text, then the editing layer's answer. Not an HTML
// document: InvalidStateError, false (the empty string for the value).
void CommandQuery(const v8::FunctionCallbackInfo<v8::Value>& info, const char* member,
                  int32_t query) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "Document", member);
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, info.Length()));
    return;
  }
  RefString name = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  Document* document = HolderDocument(info);
  // One function serves several queries. The flag settles both whether a text is asked of the
  // hooks and which type script receives.
  const bool wants_value = query == kCommandQueryValue;
  // Comes after the name's conversion, so a toString that throws wins over the InvalidStateError
  // in a document that is not HTML.
  if (!document->IsHtmlDocument()) {
    errors.ThrowDomException(kInvalidStateErrorCode,
                             "Commands are only available in HTML documents.");
    return;
  }
  RefString value;
  bool answer = false;
  // Without an installed editing layer the defaults above stand: false for the yes-or-no queries
  // and the empty string for the value.
  if (DocumentCommandHooks* hooks = GetDocumentCommandHooks()) {
    const std::string text = RefStringToUtf8(name);
    // The hooks take UTF-8 text. The pointer to value is null unless the value is wanted, so an
    // implementation has to test it before writing.
    answer = hooks->QueryCommand(*document, text, query, wants_value ? &value : nullptr);
  }
  if (wants_value) {
    ReturnString(info, value.IsNull() ? InternedString("").string() : value);
  } else {
    info.GetReturnValue().Set(answer);
  }
}
void QueryCommandSupportedMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  CommandQuery(info, "queryCommandSupported", kCommandQuerySupported);
}
// Does not go through CommandQuery. It asks the document itself, which takes the error state, so
// the decision on documents that are not HTML is left to it.
void QueryCommandEnabledMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "Document", "queryCommandEnabled");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, info.Length()));
    return;
  }
  RefString name = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  const bool enabled = HolderDocument(info)->QueryCommandEnabled(name, errors);
  // The answer is returned after this test alone, so a refusal shows as an exception and not as
  // false.
  if (errors.HadError()) return;
  info.GetReturnValue().Set(enabled);
}

// execCommand(commandId, showUI = false, value = ""): the command run on the frame's selection.
void ExecCommandMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "Document", "execCommand");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, info.Length()));
    return;
  }
  RefString name = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  // A missing flag counts as false, and converting to a boolean cannot throw.
  const bool show_interface = info.Length() > 1 && info[1]->BooleanValue(isolate);
  RefString value = InternedString("").string();
  // A missing value and an explicit undefined both keep the empty default. Null does not: it is
  // converted, and the command receives the text "null".
  if (info.Length() > 2 && !info[2]->IsUndefined()) {
    value = ConvertToRefString(isolate, info[2], errors);
    if (errors.HadError()) return;
  }
  // Runs after all three arguments are settled, since their conversions can run script that
  // changes the document or the selection first.
  const bool result = HolderDocument(info)->ExecCommand(name, show_interface, value, errors);
  if (errors.HadError()) return;
  info.GetReturnValue().Set(result);
}
void QueryCommandStateMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  CommandQuery(info, "queryCommandState", kCommandQueryState);
}
void QueryCommandIndetermMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  CommandQuery(info, "queryCommandIndeterm", kCommandQueryIndeterminate);
}
void QueryCommandValueMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  CommandQuery(info, "queryCommandValue", kCommandQueryValue);
}

// The selection of the document's own tree scope (the editing layer's object); null without a
// frame.
void DocumentGetSelectionMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Both the scope and its selection may be missing. Either way the answer is an explicit null,
  // where an unset result would read as undefined.
  NodeScope* scope = HolderDocument(info)->scope();
  WrappableObject* selection = scope != nullptr ? scope->GetSelection() : nullptr;
  if (selection == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(selection, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The number is the declared argument count, not the limit that the callbacks apply: write
// declares 1, yet WriteArguments handles an empty call, and open declares 0 but changes its
// meaning at three. Range, traversal and XPath callbacks come from their own headers, and the
// macro adds the shared parent-node methods.
const MethodEntry kDocumentMethods[] = {
    {"elementFromPoint", &ElementFromPointMethod, 2, kMethod},
    {"elementsFromPoint", &ElementsFromPointMethod, 2, kMethod},
    {"write", &WriteMethod, 1, kMethod},
    {"writeln", &WritelnMethod, 1, kMethod},
    {"open", &OpenMethod, 0, kMethod},
    {"close", &CloseMethod, 0, kMethod},
    {"createAttribute", &CreateAttributeMethod, 1, kMethod},
    {"createAttributeNS", &CreateAttributeNSMethod, 2, kMethod},
    {"createEvent", &CreateEventMethod, 1, kMethod},
    {"importNode", &ImportNodeMethod, 1, kMethod},
    {"adoptNode", &AdoptNodeMethod, 1, kMethod},
    {"createElement", &CreateElementMethod, 1, kMethod},
    {"createElementNS", &CreateElementNSMethod, 2, kMethod},
    {"createTreeWalker", &CreateTreeWalkerMethod, 1, kMethod},
    {"createNodeIterator", &CreateNodeIteratorMethod, 1, kMethod},
    {"createRange", &CreateRangeMethod, 0, kMethod},
    {"getSelection", &DocumentGetSelectionMethod, 0, kMethod},
    {"execCommand", &ExecCommandMethod, 1, kMethod},
    {"queryCommandSupported", &QueryCommandSupportedMethod, 1, kMethod},
    {"queryCommandEnabled", &QueryCommandEnabledMethod, 1, kMethod},
    {"queryCommandState", &QueryCommandStateMethod, 1, kMethod},
    {"queryCommandIndeterm", &QueryCommandIndetermMethod, 1, kMethod},
    {"queryCommandValue", &QueryCommandValueMethod, 1, kMethod},
    {"createTextNode", &CreateTextNodeMethod, 1, kMethod},
    {"createComment", &CreateCommentMethod, 1, kMethod},
    {"createDocumentFragment", &CreateDocumentFragmentMethod, 0, kMethod},
    {"createProcessingInstruction", &CreateProcessingInstructionMethod, 2, kMethod},
    KILN_PARENT_NODE_METHODS,
    {"querySelector", &QuerySelectorMethod, 1, kMethod},
    {"querySelectorAll", &QuerySelectorAllMethod, 1, kMethod},
    {"getElementsByTagName", &GetElementsByTagNameMethod, 1, kMethod},
    {"getElementsByTagNameNS", &GetElementsByTagNameNSMethod, 2, kMethod},
    {"getElementsByClassName", &GetElementsByClassNameMethod, 1, kMethod},
    {"getElementsByName", &GetElementsByNameMethod, 1, kMethod},
    {"getElementById", &GetElementByIdMethod, 1, kMethod},
    {"registerElement", &RegisterElementMethod, 1, kMethod},
    {"evaluate", &DocumentEvaluateMethod, 2, kMethod},
    {"createExpression", &DocumentCreateExpressionMethod, 1, kMethod},
    {"createNSResolver", &DocumentCreateNsResolverMethod, 1, kMethod},
};

// A single slot that InstallDocument reads while it fills a template. The installer has to be set
// before the first Document template is made, because a template already filled does not gain the
// members later.
DocumentMembersInstaller g_document_members_installer = nullptr;

void InstallDocument(v8::Isolate* isolate, const ScriptWorld& world,
                     v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Document", NodeTemplate(isolate, world), 2);
  // Put on the instance template, so domain is an own property of the document object and not one
  // of its prototype. No signature goes with it, hence the receiver test in DocumentOfHolder.
  t->InstanceTemplate()->SetAccessor(MemberName(isolate, "domain"), &DomainGetter, &DomainSetter);
  // Made from this template and shared by both tables and the full-screen members. The unchecked
  // casts in HolderDocument and the callbacks depend on it.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kDocumentAccessors, std::size(kDocumentAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kDocumentMethods, std::size(kDocumentMethods));
  InstallDocumentFullScreenMembers(isolate, world, t, signature);
  // Runs last, on a template that already holds the members above. The hook gets no signature, so
  // it has to see to its own receiver checks. Without an installer the document simply lacks those
  // members.
  if (g_document_members_installer != nullptr) g_document_members_installer(isolate, t);
}

v8::Local<v8::FunctionTemplate> DocumentTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Document::kWrapperTypeRecord,
                                       &InstallDocument);
}

}  // namespace

// Without this declaration the const definition below would have internal linkage and could not be
// referred to from elsewhere.
extern const WrapperTypeRecordBinding kDocumentRecordBinding;
const WrapperTypeRecordBinding kDocumentRecordBinding(Document::kWrapperTypeRecord,
                                                      &DocumentTemplate, &TraceNodeWrappers);

void SetDocumentMembersInstaller(DocumentMembersInstaller installer) {
  // Replaces an earlier installer instead of chaining to it, and null switches the extra members
  // off for templates made afterwards. The plain assignment has no locking.
  g_document_members_installer = installer;
}

}  // namespace engine
