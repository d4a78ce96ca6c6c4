// The script interface of DocumentType: its name, its public and system identifiers and the
// child-node conveniences.

#include <v8.h>

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/script_interfaces/node_binding_helpers.h"

namespace engine {
namespace {

using node_bindings::HolderNode;
using node_bindings::kReader;
using node_bindings::NodeTemplate;
using node_bindings::ReturnString;
using node_bindings::TraceNodeWrappers;

// Connects the native document type to script by building a per-world function template that
// inherits from Node's. The binding record at the end hands Template to the binding layer,
// Template finds or makes the template, and Install fills it from the two tables. At run time a
// getter goes from the holder object to the native node and returns one of its texts.
constexpr char kDocumentTypeName[] = "DocumentType";

// DocumentType: its name and its public and system identifiers.
DocumentType* HolderDoctype(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The cast is unchecked, so it relies on the signature in Install to keep other kinds of
  // receiver out.
  return static_cast<DocumentType*>(HolderNode(info));
}
// An absent identifier reads as the empty text.
void ReturnTextOrEmpty(const v8::FunctionCallbackInfo<v8::Value>& info, const RefString& text) {
  // A null text is swapped for the empty string first, so script reads "" and not null: a doctype
  // made without a public identifier gives publicId === "".
  ReturnString(info, text.IsNull() ? InternedString("").string() : text);
}
void DoctypeNameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnTextOrEmpty(info, HolderDoctype(info)->name());
}
void DoctypePublicIdGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnTextOrEmpty(info, HolderDoctype(info)->public_id());
}
void DoctypeSystemIdGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnTextOrEmpty(info, HolderDoctype(info)->system_id());
}

// The third slot is the setter; it is null here, so script can read these properties but not
// assign them.
const MemberEntry kDocumentTypeAccessors[] = {
    {"name", &DoctypeNameGetter, nullptr, nullptr, nullptr, kReader},
    {"publicId", &DoctypePublicIdGetter, nullptr, nullptr, nullptr, kReader},
    {"systemId", &DoctypeSystemIdGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kDocumentTypeMethods[] = {KILN_CHILD_NODE_METHODS};

struct DocumentTypeInterface {
  static void Install(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
    SetUpInterfaceTemplate(isolate, t, kDocumentTypeName, NodeTemplate(isolate, world), 2);
    // Ties the members to objects made from this template, or from one that inherits it, so V8
    // refuses a foreign receiver before a getter runs.
    v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
    DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                    kDocumentTypeAccessors, std::size(kDocumentTypeAccessors));
    DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kDocumentTypeMethods, std::size(kDocumentTypeMethods));
  }
  static v8::Local<v8::FunctionTemplate> Template(v8::Isolate* isolate, const ScriptWorld& world) {
    return FindOrCreateInterfaceTemplate(isolate, world, &DocumentType::kWrapperTypeRecord,
                                         &Install);
  }
};

}  // namespace

// A namespace-scope const has internal linkage by default; this extern declaration gives the
// record external linkage, so other translation units can name it.
extern const WrapperTypeRecordBinding kDocumentTypeRecordBinding;
const WrapperTypeRecordBinding kDocumentTypeRecordBinding(DocumentType::kWrapperTypeRecord,
                                                          &DocumentTypeInterface::Template,
                                                          &TraceNodeWrappers);

}  // namespace engine
