// The script interfaces of the table parts: HTMLTableSectionElement (rows, insertRow,
// deleteRow), HTMLTableRowElement (cells, rowIndex, sectionRowIndex, insertCell, deleteCell) and
// HTMLTableCellElement (colSpan, rowSpan, cellIndex and the reflected abbr, headers and scope).
// Main thread only.

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/collections/element_collection.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/table_part_elements.h"

namespace engine {
namespace {

using element_bindings::ReturnWrapper;
using element_bindings::HolderOf;
using element_bindings::TraceNodeWrappersOf;

// Both masks put the member on the prototype and cover the main world and the other worlds. The
// accessor and method tables use different world flags, so the two masks are not interchangeable.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The index argument: `fallback` when it is absent (a required one reports a type error).
bool IndexArgument(const v8::FunctionCallbackInfo<v8::Value>& info, bool required,
                   BindingErrorState& errors, int32_t* index) {
  // A missing argument and an explicit undefined both count as absent here. For insertRow and
  // insertCell, absent means -1, which appends.
  if (info.Length() < 1 || info[0]->IsUndefined()) {
    if (required && info.Length() < 1) {
      // The message is built from one argument needed and none given. Returning false makes the
      // caller stop before it touches the element, and `index` is left as it was.
      errors.ThrowTypeError(ArgumentCountMessage(1, 0).c_str());
      return false;
    }
    *index = -1;
    return true;
  }
  *index = ConvertToInt32(info.GetIsolate(), info[0], kWrapConversion, errors);
  // Converting a script value to a number can run page script, such as a valueOf method, and that
  // script can throw or change the table. The callers therefore convert first and let the element
  // method count its rows or cells afterwards, so the range check sees the state the script left
  // behind.
  return !errors.HadError();
}

// Shared installer for the three interfaces. It sets up the template under the HTMLElement one and
// then defines accessors and methods with a common signature. The counts must match the arrays
// passed in, since nothing here can check a bare pointer.
template <typename T>
void InstallInterface(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t, const char* name,
                      const MemberEntry* accessors, size_t accessor_count,
                      const MethodEntry* methods, size_t method_count) {
  // The parent template is fetched for the same isolate and world, so that each world's table
  // parts inherit from that world's own HTMLElement.
  SetUpInterfaceTemplate(isolate, t, name,
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  // V8 checks the receiver against this signature before it runs a callback. Calling insertRow on
  // an object that was not made from this template, or from one that inherits from it, throws in
  // V8 and never reaches the C++ code.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  accessors, accessor_count);
  // Table cells have no methods and pass a null array with a count of 0, so the step is skipped
  // for them.
  if (method_count != 0) {
    DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  methods, method_count);
  }
}

// HTMLTableSectionElement. -----------------------------------------------------------------------

void SectionRowsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* section = HolderOf<TableSectionElement>(info)) ReturnWrapper(info, section->Rows());
}

// Converts the index, lets the section insert the row and hands the new row back to script.
// `errors` travels through both steps, so a failed conversion and an index out of range are
// reported under the same interface and method name.
void InsertRowMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* section = HolderOf<TableSectionElement>(info);
  // Leaving without setting a return value gives script undefined, the V8 default.
  if (section == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "HTMLTableSectionElement",
                           "insertRow");
  int32_t index = -1;
  if (!IndexArgument(info, false, errors, &index)) return;
  // InsertRow returns null whenever it has reported an error, so the wrapper step can receive a
  // null row.
  ReturnWrapper(info, section->InsertRow(index, &errors));
}

// Works like insertRow, except that calling it with no argument is a type error and nothing is
// returned to script.
void DeleteRowMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* section = HolderOf<TableSectionElement>(info);
  if (section == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "HTMLTableSectionElement",
                           "deleteRow");
  int32_t index = -1;
  // With `required` set, deleteRow() fails here and the section keeps all its rows.
  if (!IndexArgument(info, true, errors, &index)) return;
  section->DeleteRow(index, &errors);
}

// The null after the getter is the setter's place, so `rows` has no setter callback.
const MemberEntry kSectionAccessors[] = {
    {"rows", &SectionRowsGetter, nullptr, nullptr, nullptr, kReader},
};
// The numbers agree with the `required` flag each method passes to IndexArgument: 0 where the
// index may be left out, 1 where it must be given. Change the two together.
const MethodEntry kSectionMethods[] = {
    {"insertRow", &InsertRowMethod, 0, kMethod},
    {"deleteRow", &DeleteRowMethod, 1, kMethod},
};

// Has the callback shape that FindOrCreateInterfaceTemplate expects. It only fills in the template
// it is given and keeps no state of its own.
void InstallSection(v8::Isolate* isolate, const ScriptWorld& world,
                    v8::Local<v8::FunctionTemplate> t) {
  InstallInterface<TableSectionElement>(isolate, world, t, "HTMLTableSectionElement",
                                        kSectionAccessors, std::size(kSectionAccessors),
                                        kSectionMethods, std::size(kSectionMethods));
}

// The wrapper record names this function and this function passes the record back. Only the
// record's address is taken, so it does not matter that the record is defined further down.
v8::Local<v8::FunctionTemplate> SectionTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TableSectionElement::kWrapperTypeRecord,
                                       &InstallSection);
}

// HTMLTableRowElement. ---------------------------------------------------------------------------

void CellsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* row = HolderOf<TableRowElement>(info)) ReturnWrapper(info, row->Cells());
}

// The result is a signed number, because a row outside a table reports -1.
void RowIndexGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* row = HolderOf<TableRowElement>(info)) info.GetReturnValue().Set(row->RowIndex());
}

// Differs from rowIndex for rows inside a section: the second row of a tbody that follows a
// one-row thead has rowIndex 2 and sectionRowIndex 1.
void SectionRowIndexGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* row = HolderOf<TableRowElement>(info)) {
    info.GetReturnValue().Set(row->SectionRowIndex());
  }
}

// The row counterpart of insertRow: an absent index appends, and the new cell is returned to
// script.
void InsertCellMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* row = HolderOf<TableRowElement>(info);
  if (row == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "HTMLTableRowElement",
                           "insertCell");
  int32_t index = -1;
  // A failed conversion leaves here, before any cell is created.
  if (!IndexArgument(info, false, errors, &index)) return;
  ReturnWrapper(info, row->InsertCell(index, &errors));
}

// The index is mandatory, and -1 stands for the last cell.
void DeleteCellMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* row = HolderOf<TableRowElement>(info);
  if (row == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "HTMLTableRowElement",
                           "deleteCell");
  int32_t index = -1;
  if (!IndexArgument(info, true, errors, &index)) return;
  row->DeleteCell(index, &errors);
}

// All three are read-only: the setter place is null in each entry.
const MemberEntry kRowAccessors[] = {
    {"cells", &CellsGetter, nullptr, nullptr, nullptr, kReader},
    {"rowIndex", &RowIndexGetter, nullptr, nullptr, nullptr, kReader},
    {"sectionRowIndex", &SectionRowIndexGetter, nullptr, nullptr, nullptr, kReader},
};
// As in the section table, 0 goes with the optional index and 1 with the required one.
const MethodEntry kRowMethods[] = {
    {"insertCell", &InsertCellMethod, 0, kMethod},
    {"deleteCell", &DeleteCellMethod, 1, kMethod},
};

void InstallRow(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  InstallInterface<TableRowElement>(isolate, world, t, "HTMLTableRowElement", kRowAccessors,
                                    std::size(kRowAccessors), kRowMethods, std::size(kRowMethods));
}

v8::Local<v8::FunctionTemplate> RowTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TableRowElement::kWrapperTypeRecord,
                                       &InstallRow);
}

// HTMLTableCellElement. --------------------------------------------------------------------------

constexpr char kCellInterface[] = "HTMLTableCellElement";
// These names are arrays with static storage because they serve as template arguments of
// Reflected, and C++ does not accept a string literal there.
constexpr char kAbbr[] = "abbr";
constexpr char kHeaders[] = "headers";
constexpr char kScope[] = "scope";
using Reflected = element_bindings::ReflectedAttributes<TableCellElement, kCellInterface>;

// Reading the property parses the attribute again, so script gets the limited value and not the
// written text: colspan="0" reads as 1.
void ColSpanGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* cell = HolderOf<TableCellElement>(info)) info.GetReturnValue().Set(cell->ColSpan());
}

void RowSpanGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* cell = HolderOf<TableCellElement>(info)) info.GetReturnValue().Set(cell->RowSpan());
}

// colSpan and rowSpan are set as the decimal text of an unsigned integer.
template <const char* kAttribute>
void SpanSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* cell = HolderOf<TableCellElement>(info);
  // The length check comes before info[0] is converted, so a call without a value changes nothing.
  if (cell == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kCellInterface, kAttribute);
  uint32_t value = ConvertToUnsigned32(info.GetIsolate(), info[0], kWrapConversion, errors);
  // A failed conversion leaves the old attribute in place.
  if (errors.HadError()) return;
  RefString text;
  MakeRefString(&text, std::to_string(value).c_str());
  // No limit is applied on writing. Setting colSpan to 0 stores "0", and ColSpan raises it to 1
  // when it is read.
  cell->SetAttribute(Reflected::Name<kAttribute>(), text);
}

// Gives -1 for a cell whose parent is not a tr.
void CellIndexGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* cell = HolderOf<TableCellElement>(info)) info.GetReturnValue().Set(cell->CellIndex());
}

// These are the lowercase attribute names, while the script properties are spelled colSpan and
// rowSpan. SpanSetter writes to the attribute, so it needs this spelling.
constexpr char kColSpanAttribute[] = "colspan";
constexpr char kRowSpanAttribute[] = "rowspan";

// The two spans need their own callbacks because they convert between numbers and text. The three
// plain strings go through Reflected, and cellIndex is computed from the tree and has no setter.
const MemberEntry kCellAccessors[] = {
    {"colSpan", &ColSpanGetter, &SpanSetter<kColSpanAttribute>, nullptr, nullptr, kReader},
    {"rowSpan", &RowSpanGetter, &SpanSetter<kRowSpanAttribute>, nullptr, nullptr, kReader},
    {"cellIndex", &CellIndexGetter, nullptr, nullptr, nullptr, kReader},
    {"abbr", &Reflected::Get<kAbbr>, &Reflected::Set<kAbbr>, nullptr, nullptr, kReader},
    {"headers", &Reflected::Get<kHeaders>, &Reflected::Set<kHeaders>, nullptr, nullptr, kReader},
    {"scope", &Reflected::Get<kScope>, &Reflected::Set<kScope>, nullptr, nullptr, kReader},
};

void InstallCell(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  InstallInterface<TableCellElement>(isolate, world, t, kCellInterface, kCellAccessors,
                                     std::size(kCellAccessors), nullptr, 0);
}

// Both td and th elements use this one template, since they share the class and its record.
v8::Local<v8::FunctionTemplate> CellTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TableCellElement::kWrapperTypeRecord,
                                       &InstallCell);
}

}  // namespace

// The last entry links to the HtmlElement record, matching the parent template chosen in
// InstallInterface. The two must name the same parent, or the record chain and the prototype chain
// would disagree.
const WrapperTypeRecord TableSectionElement::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &SectionTemplate,
    nullptr,
    &TraceNodeWrappersOf,
    nullptr,
    "HTMLTableSectionElement",
    kWrapperClassIdNode << 1,
    &HtmlElement::kWrapperTypeRecord};

// Must stay paired with RowTemplate, which looks itself up by this record's address.
const WrapperTypeRecord TableRowElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                               &RowTemplate,
                                                               nullptr,
                                                               &TraceNodeWrappersOf,
                                                               nullptr,
                                                               "HTMLTableRowElement",
                                                               kWrapperClassIdNode << 1,
                                                               &HtmlElement::kWrapperTypeRecord};

// One record serves td and th, so script sees HTMLTableCellElement for both.
const WrapperTypeRecord TableCellElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                                &CellTemplate,
                                                                nullptr,
                                                                &TraceNodeWrappersOf,
                                                                nullptr,
                                                                "HTMLTableCellElement",
                                                                kWrapperClassIdNode << 1,
                                                                &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
