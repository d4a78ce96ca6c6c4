// The script interface of col and colgroup: HTMLTableColElement (span, and the reflected align,
// ch, chOff, vAlign and width). Main thread only.

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/table_col_element.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::TraceNodeWrappersOf;

// Shared by the whole accessor table: the members sit on the prototype and are exposed in the main
// world and in the other worlds.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
// These names are arrays with static storage because they serve as template arguments of Reflected
// and its Get and Set, where a string literal is not allowed.
constexpr char kInterface[] = "HTMLTableColElement";
constexpr char kAlign[] = "align";
constexpr char kVAlign[] = "valign";
constexpr char kWidth[] = "width";
// The content attribute names differ from the script names here: ch reflects char and chOff
// reflects charoff.
constexpr char kCh[] = "char";
constexpr char kChOff[] = "charoff";
using Reflected = element_bindings::ReflectedAttributes<TableColElement, kInterface>;

// Returns the parsed span_, not the attribute text. With no holder the return value stays unset,
// which script sees as undefined.
void SpanGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* col = HolderOf<TableColElement>(info)) info.GetReturnValue().Set(col->span());
}

void SpanSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* col = HolderOf<TableColElement>(info);
  if (col == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, "span");
  // Converting a script value can run script and throw, so the error state is tested before
  // SetSpan. A failed conversion leaves the attribute as it was.
  uint32_t value = ConvertToUnsigned32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  col->SetSpan(value);
}

// Span has its own functions because its value is a number with a range; the other entries reflect
// attribute text.
const MemberEntry kAccessors[] = {
    {"span", &SpanGetter, &SpanSetter, nullptr, nullptr, kReader},
    {"align", &Reflected::Get<kAlign>, &Reflected::Set<kAlign>, nullptr, nullptr, kReader},
    {"vAlign", &Reflected::Get<kVAlign>, &Reflected::Set<kVAlign>, nullptr, nullptr, kReader},
    {"width", &Reflected::Get<kWidth>, &Reflected::Set<kWidth>, nullptr, nullptr, kReader},
    {"ch", &Reflected::Get<kCh>, &Reflected::Set<kCh>, nullptr, nullptr, kReader},
    {"chOff", &Reflected::Get<kChOff>, &Reflected::Set<kChOff>, nullptr, nullptr, kReader},
};

// The parent template comes from the same isolate and world, so the prototype chain stays within
// one world. The signature ties the accessors to objects made from this template, and V8 rejects
// other receivers.
void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterface,
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
}

// Install is passed as a callback and runs when the template for this isolate and world has to be
// created.
v8::Local<v8::FunctionTemplate> Template(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TableColElement::kWrapperTypeRecord,
                                       &Install);
}

}  // namespace

// The fields are positional. The last one names the HtmlElement record as parent, matching the
// template that Install inherits from.
const WrapperTypeRecord TableColElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                               &Template,
                                                               nullptr,
                                                               &TraceNodeWrappersOf,
                                                               nullptr,
                                                               kInterface,
                                                               kWrapperClassIdNode << 1,
                                                               &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
