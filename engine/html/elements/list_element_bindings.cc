// The script interfaces of the list elements: HTMLOListElement (reversed, start, type),
// HTMLUListElement (type) and HTMLLIElement (value, type). start and value read the parsed
// number (1 and 0 when absent or not a number) and write it back as decimal text. Main thread
// only.

#include <v8.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/list_elements.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::TraceNodeWrappersOf;

// Each row of the three accessor tables below carries these flags, so its accessor pair goes on
// the prototype, in the main script world and in the others alike.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// These names are arrays with static storage, not pointers to literals, because they are passed as
// template arguments and a string literal can't be one. kType serves both as the reflected
// attribute's name and as that argument.
constexpr char kOrderedInterface[] = "HTMLOListElement";
constexpr char kUnorderedInterface[] = "HTMLUListElement";
constexpr char kItemInterface[] = "HTMLLIElement";
constexpr char kType[] = "type";

// The attribute's text parsed as an HTML integer, or `fallback`.
int32_t IntegerAttribute(const Element& element, const char* name, int32_t fallback) {
  const RefString text = element.GetStoredAttribute(AttributeName(name));
  // Null and empty text leave here, before record() is dereferenced for the characters. An ol with
  // an empty start attribute so reads 1, like one without the attribute.
  if (text.IsNull() || text.IsEmpty()) return fallback;
  int32_t number = 0;
  bool parsed = false;
  // The text is held in 8-bit or 16-bit units, and the parser must get pointers of the matching
  // width. The range is half open: the end pointer is one past the last character.
  if (text.Is8Bit()) {
    const uint8_t* first = text.record()->Characters8();
    parsed = ParseHtmlInteger(first, first + text.Length(), &number);
  } else {
    const char16_t* first = text.record()->Characters16();
    parsed = ParseHtmlInteger(first, first + text.Length(), &number);
  }
  // Whatever a failed parse left in `number` is ignored: start="abc" reads 1 and value="abc" reads
  // 0.
  return parsed ? number : fallback;
}

// Setter for start and value, with one instantiation per element type and attribute. The interface
// and attribute names are template arguments so that the result is a plain function pointer for
// the tables and conversion errors can name the member that was set.
template <typename T, const char* kInterface, const char* kName>
void SetIntegerAttribute(const v8::FunctionCallbackInfo<v8::Value>& info) {
  T* element = HolderOf<T>(info);
  if (element == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, kName);
  const int32_t number = ConvertToInt32(info.GetIsolate(), info[0], kWrapConversion, errors);
  // The attribute is written only after a conversion without error, so a value that can't be
  // converted leaves the old text in place.
  if (errors.HadError()) return;
  // Stores the converted number, not the script's own text: assigning the string " 7 " writes "7",
  // which IntegerAttribute reads back as 7.
  const std::string text = std::to_string(number);
  RefString value;
  MakeRefStringFromUtf8(&value, text.data(), text.size());
  element->SetAttribute(AttributeName(kName), value);
}

constexpr char kStart[] = "start";
constexpr char kValue[] = "value";

// Reads the attribute alone. A reversed list of three items without start still gives 1 here,
// although StartConsideringItemCount gives 3 for its numbering. With no holder the return value
// stays unset.
void StartGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* list = HolderOf<OrderedListElement>(info)) {
    info.GetReturnValue().Set(IntegerAttribute(*list, kStart, 1));
  }
}

void ReversedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* list = HolderOf<OrderedListElement>(info)) {
    // Only presence counts, so reversed="false" reads true.
    info.GetReturnValue().Set(!list->GetStoredAttribute(AttributeName("reversed")).IsNull());
  }
}

void ReversedSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* list = HolderOf<OrderedListElement>(info);
  if (list == nullptr || info.Length() < 1) return;
  static QualifiedName* const reversed = AttributeName("reversed");
  // Conversion to a boolean runs no script and can't throw, which is why this setter needs no
  // error state. Truthiness decides: the string "false" sets the attribute, while 0 or an empty
  // string removes it.
  if (info[0]->BooleanValue(info.GetIsolate())) {
    RefString empty;
    MakeRefStringFromUtf8(&empty, "", 0);
    list->SetAttribute(reversed, empty);
  } else {
    (void)list->RemoveAttribute(reversed);
  }
}

// Gives the number in the value attribute, not the item's position: the third item of a plain list
// reads 0 when it has no such attribute.
void ValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* item = HolderOf<ListItemElement>(info)) {
    info.GetReturnValue().Set(IntegerAttribute(*item, kValue, 0));
  }
}

using OrderedReflected =
    element_bindings::ReflectedAttributes<OrderedListElement, kOrderedInterface>;
using UnorderedReflected =
    element_bindings::ReflectedAttributes<UnorderedListElement, kUnorderedInterface>;
using ItemReflected = element_bindings::ReflectedAttributes<ListItemElement, kItemInterface>;

// A row holds the script name, then the getter and the setter. The tables need static storage
// because InstallList takes their addresses as template arguments.
const MemberEntry kOrderedAccessors[] = {
    {"reversed", &ReversedGetter, &ReversedSetter, nullptr, nullptr, kReader},
    {"start", &StartGetter, &SetIntegerAttribute<OrderedListElement, kOrderedInterface, kStart>,
     nullptr, nullptr, kReader},
    {"type", &OrderedReflected::Get<kType>, &OrderedReflected::Set<kType>, nullptr, nullptr,
     kReader},
};

const MemberEntry kUnorderedAccessors[] = {
    {"type", &UnorderedReflected::Get<kType>, &UnorderedReflected::Set<kType>, nullptr, nullptr,
     kReader},
};

const MemberEntry kItemAccessors[] = {
    {"value", &ValueGetter, &SetIntegerAttribute<ListItemElement, kItemInterface, kValue>, nullptr,
     nullptr, kReader},
    {"type", &ItemReflected::Get<kType>, &ItemReflected::Set<kType>, nullptr, nullptr, kReader},
};

// Interface name, table and row count are template arguments, so each instantiation is a
// capture-free function that can be handed to FindOrCreateInterfaceTemplate. The count comes from
// std::size at the point of use and follows the table when rows are added.
template <const char* kInterface, const MemberEntry* kAccessors, size_t kCount>
void InstallList(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  element_bindings::SetUpHtmlElementInterface(isolate, world, t, kInterface, kAccessors, kCount,
                                              nullptr, 0);
}

// This function and the type record refer to each other: the record holds the function's address,
// and the function passes the record's address on. The record is therefore defined after it, at
// the end.
v8::Local<v8::FunctionTemplate> OrderedListTemplate(v8::Isolate* isolate,
                                                    const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(
      isolate, world, &OrderedListElement::kWrapperTypeRecord,
      &InstallList<kOrderedInterface, kOrderedAccessors, std::size(kOrderedAccessors)>);
}

v8::Local<v8::FunctionTemplate> UnorderedListTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(
      isolate, world, &UnorderedListElement::kWrapperTypeRecord,
      &InstallList<kUnorderedInterface, kUnorderedAccessors, std::size(kUnorderedAccessors)>);
}

v8::Local<v8::FunctionTemplate> ListItemTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(
      isolate, world, &ListItemElement::kWrapperTypeRecord,
      &InstallList<kItemInterface, kItemAccessors, std::size(kItemAccessors)>);
}

}  // namespace

// Defined outside the unnamed namespace because the record is a static member of a class from
// list_elements.h. The fields are filled by position, so their order must follow
// WrapperTypeRecord. The last one links to HtmlElement's record, the parent interface.
const WrapperTypeRecord OrderedListElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                                  &OrderedListTemplate,
                                                                  nullptr,
                                                                  &TraceNodeWrappersOf,
                                                                  nullptr,
                                                                  kOrderedInterface,
                                                                  kWrapperClassIdNode << 1,
                                                                  &HtmlElement::kWrapperTypeRecord};

const WrapperTypeRecord UnorderedListElement::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &UnorderedListTemplate,
    nullptr,
    &TraceNodeWrappersOf,
    nullptr,
    kUnorderedInterface,
    kWrapperClassIdNode << 1,
    &HtmlElement::kWrapperTypeRecord};

// The three records differ only in template function and interface name; a further list interface
// needs its own pair of these and its own accessor table.
const WrapperTypeRecord ListItemElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                               &ListItemTemplate,
                                                               nullptr,
                                                               &TraceNodeWrappersOf,
                                                               nullptr,
                                                               kItemInterface,
                                                               kWrapperClassIdNode << 1,
                                                               &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
