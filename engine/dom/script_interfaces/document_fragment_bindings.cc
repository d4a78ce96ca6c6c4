// The script interface of DocumentFragment: a Node with its element children, the selector
// queries, getElementById and the parent-node conveniences. ShadowRoot derives from it.

#include <v8.h>

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/script_interfaces/node_binding_helpers.h"

namespace engine {
namespace {

using node_bindings::ChildElementCountGetter;
using node_bindings::CollectionGetter;
using node_bindings::DocumentFragmentTemplate;
using node_bindings::FirstElementChildGetter;
using node_bindings::GetElementByIdMethod;
using node_bindings::kMethod;
using node_bindings::kReader;
using node_bindings::LastElementChildGetter;
using node_bindings::NodeTemplate;
using node_bindings::QuerySelectorAllMethod;
using node_bindings::QuerySelectorMethod;
using node_bindings::TraceNodeWrappers;

constexpr char kFragmentName[] = "DocumentFragment";

// DocumentFragment: a Node with its element children and the selector queries.
const MemberEntry kFragmentAccessors[] = {
    {"children", &CollectionGetter<kChildrenCollection>, nullptr, nullptr, nullptr, kReader},
    {"firstElementChild", &FirstElementChildGetter, nullptr, nullptr, nullptr, kReader},
    {"lastElementChild", &LastElementChildGetter, nullptr, nullptr, nullptr, kReader},
    {"childElementCount", &ChildElementCountGetter, nullptr, nullptr, nullptr, kReader},
};
// KILN_PARENT_NODE_METHODS expands to further rows of this table, so the row count is taken with
// std::size in Install rather than written by hand.
const MethodEntry kFragmentMethods[] = {
    {"querySelector", &QuerySelectorMethod, 1, kMethod},
    {"querySelectorAll", &QuerySelectorAllMethod, 1, kMethod},
    {"getElementById", &GetElementByIdMethod, 1, kMethod},
    KILN_PARENT_NODE_METHODS,
};

// Holds no state: both functions are static, so their addresses can be handed out as plain
// callbacks.
struct FragmentInterface {
  // Fills in a blank template t. The Node template is fetched first, because it is passed as the
  // parent when t is set up; the two tables are then applied to t.
  static void Install(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
    SetUpInterfaceTemplate(isolate, t, kFragmentName, NodeTemplate(isolate, world), 2);
    // V8 accepts a receiver for this signature only if it was created from t or from a template
    // inheriting from t. Functions carrying it throw a TypeError on other receivers before the
    // native callback runs, while objects of derived interfaces still pass.
    v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
    DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                    kFragmentAccessors, std::size(kFragmentAccessors));
    DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kFragmentMethods, std::size(kFragmentMethods));
  }
  static v8::Local<v8::FunctionTemplate> Template(v8::Isolate* isolate, const ScriptWorld& world) {
    // The lookup uses the isolate, the world and the type record, with Install as the builder.
    // Signatures compare templates by identity, not by name, so code needing this interface's
    // template must come through here; a separately built one would not match.
    return FindOrCreateInterfaceTemplate(isolate, world, &DocumentFragment::kWrapperTypeRecord,
                                         &Install);
  }
};

}  // namespace

namespace node_bindings {

// Gives other source files access to the template, since FragmentInterface sits in an unnamed
// namespace. A derived interface can pass the result as its parent, as Install does with
// NodeTemplate.
v8::Local<v8::FunctionTemplate> DocumentFragmentTemplate(v8::Isolate* isolate,
                                                         const ScriptWorld& world) {
  return FragmentInterface::Template(isolate, world);
}

}  // namespace node_bindings

// A namespace-scope const has internal linkage by default in C++; this prior extern declaration
// gives the definition below external linkage.
extern const WrapperTypeRecordBinding kDocumentFragmentRecordBinding;
// Ties the type record to its template function and wrapper tracer. Only function addresses are
// passed, so no isolate is needed at construction.
const WrapperTypeRecordBinding kDocumentFragmentRecordBinding(DocumentFragment::kWrapperTypeRecord,
                                                              &FragmentInterface::Template,
                                                              &TraceNodeWrappers);

}  // namespace engine
