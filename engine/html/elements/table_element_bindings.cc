// The script interface of the table element: HTMLTableElement (caption, tHead, tFoot, tBodies,
// rows, the structure methods and the reflected rules and summary). Main thread only.

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/collections/element_collection.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/table_element.h"
#include "engine/html/elements/table_part_elements.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::ReturnWrapper;
using element_bindings::TraceNodeWrappersOf;

// Each accessor entry below uses kReader, the ones with a setter included: whether a member can be
// written is told by the setter field of its entry, not by these flags.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
// A named array with static storage, because it also serves as a template argument of
// ReflectedAttributes, where a string literal is not allowed.
constexpr char kInterface[] = "HTMLTableElement";

// When HolderOf gives null, the callback sets no return value and script sees undefined. The other
// getters follow the same pattern.
void CaptionGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* table = HolderOf<TableElement>(info)) ReturnWrapper(info, table->Caption());
}

void THeadGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* table = HolderOf<TableElement>(info)) ReturnWrapper(info, table->THead());
}

// tHead = section or null: anything else is no HTMLTableSectionElement (a type error); a section
// that is no thead is refused by the table.
void THeadSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* table = HolderOf<TableElement>(info);
  if (table == nullptr || info.Length() < 1) return;
  // Made before the value is looked at, so that the type error raised here and the error SetTHead
  // raises both name the tHead setter of this interface.
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, "tHead");
  Element* section = nullptr;
  // Null and undefined both leave `section` null, which makes SetTHead remove the present head and
  // insert nothing.
  if (!info[0]->IsNullOrUndefined()) {
    // The IsObject test has to come first: As<v8::Object>() is only valid on an object, and script
    // may assign a number or a string.
    WrappableObject* native =
        info[0]->IsObject() ? NativeOfWrapper(info[0].As<v8::Object>()) : nullptr;
    // The type is told by the address of its record, and this match is what makes the static_cast
    // below valid. Assigning a div stops here with a type error, while a tbody section passes and
    // gets HierarchyRequestError from SetTHead.
    if (native == nullptr ||
        native->GetWrapperTypeRecord() != &TableSectionElement::kWrapperTypeRecord) {
      errors.ThrowTypeError(ValueTypeMessage("HTMLTableSectionElement").c_str());
      return;
    }
    section = static_cast<TableSectionElement*>(native);
  }
  table->SetTHead(section, &errors);
}

void TFootGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* table = HolderOf<TableElement>(info)) ReturnWrapper(info, table->TFoot());
}

void TBodiesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* table = HolderOf<TableElement>(info)) ReturnWrapper(info, table->TBodies());
}

void RowsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* table = HolderOf<TableElement>(info)) ReturnWrapper(info, table->Rows());
}

// Named arrays again, since Get and Set take the attribute name as a template argument and so
// become plain callbacks without any data of their own.
constexpr char kRules[] = "rules";
constexpr char kSummary[] = "summary";
using Reflected = element_bindings::ReflectedAttributes<TableElement, kInterface>;

// A V8 callback is a plain function, so the member to call is a template argument and each method
// gets its own instantiation. The result may be an element that was there already: a second
// createTHead returns the same head, whereas createTBody makes a new body on every call.
template <Element* (TableElement::*kMake)()>
void MakeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* table = HolderOf<TableElement>(info)) ReturnWrapper(info, (table->*kMake)());
}

// The delete methods return nothing, so script gets undefined whether or not there was an element
// to remove.
template <void (TableElement::*kDelete)()>
void DeleteMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* table = HolderOf<TableElement>(info)) (table->*kDelete)();
}

// The index argument: -1 when absent (insertRow) or a type error when required (deleteRow).
bool IndexArgument(const v8::FunctionCallbackInfo<v8::Value>& info, bool required,
                   BindingErrorState& errors, int32_t* index) {
  // For insertRow a missing index and an explicit undefined both become -1, which appends the row.
  if (info.Length() < 1 || info[0]->IsUndefined()) {
    // An empty call fails only when the index is required, and then `*index` is not written.
    if (required && info.Length() < 1) {
      errors.ThrowTypeError(ArgumentCountMessage(1, 0).c_str());
      return false;
    }
    *index = -1;
    return true;
  }
  *index = ConvertToInt32(info.GetIsolate(), info[0], kWrapConversion, errors);
  // Conversion can run script, such as a valueOf that throws, so the number may be used only when
  // no error was recorded. Callers return at once on false.
  return !errors.HadError();
}

void InsertRowMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* table = HolderOf<TableElement>(info);
  if (table == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterface, "insertRow");
  int32_t index = -1;
  if (!IndexArgument(info, false, errors, &index)) return;
  Element* row = table->InsertRow(index, &errors);
  // A refused index yields a null row along with the error, and nothing is returned then. In a
  // table of 2 rows, insertRow(2) appends and returns the row, while insertRow(3) raises
  // IndexSizeError.
  if (!errors.HadError()) ReturnWrapper(info, row);
}

void DeleteRowMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* table = HolderOf<TableElement>(info);
  if (table == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterface, "deleteRow");
  int32_t index = -1;
  if (!IndexArgument(info, true, errors, &index)) return;
  // An index outside the rows is reported through `errors`. With -1 the last row goes, and a table
  // without rows is left as it is, with no error.
  table->DeleteRow(index, &errors);
}

const MemberEntry kTableAccessors[] = {
    {"caption", &CaptionGetter, nullptr, nullptr, nullptr, kReader},
    {"tHead", &THeadGetter, &THeadSetter, nullptr, nullptr, kReader},
    {"tFoot", &TFootGetter, nullptr, nullptr, nullptr, kReader},
    {"tBodies", &TBodiesGetter, nullptr, nullptr, nullptr, kReader},
    {"rows", &RowsGetter, nullptr, nullptr, nullptr, kReader},
    {"rules", &Reflected::Get<kRules>, &Reflected::Set<kRules>, nullptr, nullptr, kReader},
    {"summary", &Reflected::Get<kSummary>, &Reflected::Set<kSummary>, nullptr, nullptr, kReader},
};
// The number is the count of required arguments: 1 for deleteRow, 0 for insertRow, whose index is
// optional. The callbacks check their arguments themselves, in IndexArgument.
const MethodEntry kTableMethods[] = {
    {"createCaption", &MakeMethod<&TableElement::CreateCaption>, 0, kMethod},
    {"deleteCaption", &DeleteMethod<&TableElement::DeleteCaption>, 0, kMethod},
    {"createTHead", &MakeMethod<&TableElement::CreateTHead>, 0, kMethod},
    {"deleteTHead", &DeleteMethod<&TableElement::DeleteTHead>, 0, kMethod},
    {"createTFoot", &MakeMethod<&TableElement::CreateTFoot>, 0, kMethod},
    {"deleteTFoot", &DeleteMethod<&TableElement::DeleteTFoot>, 0, kMethod},
    {"createTBody", &MakeMethod<&TableElement::CreateTBody>, 0, kMethod},
    {"insertRow", &InsertRowMethod, 0, kMethod},
    {"deleteRow", &DeleteRowMethod, 1, kMethod},
};

void InstallTable(v8::Isolate* isolate, const ScriptWorld& world,
                  v8::Local<v8::FunctionTemplate> t) {
  // The tables are passed as pointer and length. Taking the lengths with std::size keeps them
  // right when an entry is added.
  element_bindings::SetUpHtmlElementInterface(isolate, world, t, kInterface, kTableAccessors,
                                              std::size(kTableAccessors), kTableMethods,
                                              std::size(kTableMethods));
}

v8::Local<v8::FunctionTemplate> TableTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  // InstallTable is handed over as a callback and not run here, so filling the template is left to
  // FindOrCreateInterfaceTemplate.
  return FindOrCreateInterfaceTemplate(isolate, world, &TableElement::kWrapperTypeRecord,
                                       &InstallTable);
}

}  // namespace

// The fields are positional, so their order must match WrapperTypeRecord. The last one links to
// the HtmlElement record as the parent interface. The record and TableTemplate refer to each
// other, which works because the class already declares the record.
const WrapperTypeRecord TableElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                            &TableTemplate,
                                                            nullptr,
                                                            &TraceNodeWrappersOf,
                                                            nullptr,
                                                            kInterface,
                                                            kWrapperClassIdNode << 1,
                                                            &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
