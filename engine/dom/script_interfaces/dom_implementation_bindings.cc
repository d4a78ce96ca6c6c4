// The script interface of DOMImplementation: the factories of new documents and document
// types.

#include <v8.h>

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/dom/documents/dom_implementation.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/script_interfaces/node_binding_helpers.h"
#include "engine/dom/script_interfaces/node_wrapper_values.h"

namespace engine {
namespace {

using node_bindings::kMethod;
using node_bindings::NodeArgument;
using node_bindings::NullableStringArgument;
using node_bindings::StringArgument;

// DOMImplementation: the factories of new documents.
DomImplementation& HolderImplementation(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The wrapper holds a DomImplementationObject, not the DomImplementation itself, so one more
  // step leads to the object that has the factories.
  return static_cast<DomImplementationObject*>(NativeOfWrapper(info.Holder()))->implementation();
}

// Arguments are converted from left to right and the first failure ends the call, because a
// conversion can run script and throw. The document is made last, so a bad argument leaves nothing
// half built.
void CreateDocumentMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "DOMImplementation",
                           "createDocument");
  RefString namespace_uri;
  if (!NullableStringArgument(info, 0, &errors, &namespace_uri)) return;
  // The qualified name treats null as the empty string (no document element).
  RefString qualified_name;
  // Null is tested before conversion because converting it would give the four-letter text "null"
  // and so a document element of that name. Any other value, or a missing one, goes through
  // StringArgument, which can report an error.
  if (info.Length() > 1 && info[1]->IsNull()) {
    MakeRefString(&qualified_name, "");
  } else {
    qualified_name = StringArgument(info, 1, &errors);
    if (errors.HadError()) return;
  }
  Node* doctype = nullptr;
  // With fewer than three arguments the doctype stays nullptr, which is passed on as no document
  // type.
  if (info.Length() > 2 && !NodeArgument(info, 2, true, &errors, &doctype)) return;
  // NodeArgument accepts a node of any type, so the type must be checked before the static_cast
  // below; an Element passed here would otherwise be read as a DocumentType. The message counts
  // arguments from 1, hence 3 for index 2.
  if (doctype != nullptr && doctype->nodeType() != Node::kDocumentTypeNode) {
    errors.ThrowTypeError(ArgumentTypeMessage(3, "DocumentType").c_str());
    return;
  }
  Document* made = HolderImplementation(info).CreateDocument(
      namespace_uri, qualified_name, static_cast<DocumentType*>(doctype), &errors);
  if (!errors.HadError()) ReturnNode(info, made);
}

void CreateHtmlDocumentMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "DOMImplementation",
                           "createHTMLDocument");
  // An absent title gives no title element; null is the text "null".
  RefString title;
  // Undefined counts as absent and leaves the title a null RefString. That differs from
  // createHTMLDocument(""), which passes an empty but present title.
  if (info.Length() > 0 && !info[0]->IsUndefined()) {
    title = ConvertToRefString(info.GetIsolate(), info[0], errors);
    if (errors.HadError()) return;
  }
  ReturnNode(info, HolderImplementation(info).CreateHtmlDocument(title));
}

// All three arguments are converted before the factory runs, each checked at once so that a later
// conversion does not run script after an earlier one has thrown.
void CreateDocumentTypeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "DOMImplementation",
                           "createDocumentType");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  RefString public_id = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  RefString system_id = StringArgument(info, 2, &errors);
  if (errors.HadError()) return;
  DocumentType* doctype =
      HolderImplementation(info).CreateDocumentType(name, public_id, system_id, &errors);
  if (!errors.HadError()) ReturnNode(info, doctype);
}

// The number in each row matches the arguments the method needs: the doctype of createDocument and
// the title of createHTMLDocument are optional and not counted.
const MethodEntry kImplementationMethods[] = {
    {"createDocument", &CreateDocumentMethod, 2, kMethod},
    {"createHTMLDocument", &CreateHtmlDocumentMethod, 0, kMethod},
    {"createDocumentType", &CreateDocumentTypeMethod, 3, kMethod},
};

void InstallImplementation(v8::Isolate* isolate, const ScriptWorld& world,
                           v8::Local<v8::FunctionTemplate> t) {
  // The empty parent handle means this interface inherits from no other, unlike the node
  // interfaces.
  SetUpInterfaceTemplate(isolate, t, "DOMImplementation", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kImplementationMethods, std::size(kImplementationMethods));
}

v8::Local<v8::FunctionTemplate> ImplementationTemplate(v8::Isolate* isolate,
                                                       const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &DomImplementationObject::kWrapperTypeRecord,
                                       &InstallImplementation);
}

}  // namespace

// Without this extern declaration the const below would have internal linkage and could not be
// named from another translation unit.
extern const WrapperTypeRecordBinding kDomImplementationObjectRecordBinding;
const WrapperTypeRecordBinding kDomImplementationObjectRecordBinding(
    DomImplementationObject::kWrapperTypeRecord, &ImplementationTemplate);

}  // namespace engine
