// The script interfaces of the meter and progress elements: HTMLMeterElement (value, min, max,
// low, high, optimum) and HTMLProgressElement (value, max, position). The number attributes read
// the elements' clamped numbers and are set as the number's shortest text; a number that is not
// finite is a type error. Main thread only.

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/meter_and_progress_elements.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::TraceNodeWrappersOf;

// Used by all the accessor rows below: the accessor sits on the prototype and carries both world
// flags, so script in the main world and in other worlds gets the same members.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// The setter's number as attribute text; false with the error recorded.
bool NumberText(const v8::FunctionCallbackInfo<v8::Value>& info, BindingErrorState& errors,
                double* number, RefString* text) {
  // The argument goes to a number first and that number to text, so the attribute never keeps the
  // script's own spelling: assigning "0.50" stores 0.5.
  v8::Isolate* isolate = info.GetIsolate();
  *number = ConvertToRestrictedDouble(isolate, info[0], errors);
  // Stops before the second conversion, because *number means nothing once the first one has
  // recorded an error.
  if (errors.HadError()) return false;
  *text = ConvertToRefString(isolate, v8::Number::New(isolate, *number), errors);
  // The text conversion reports through the same error state, so *text may be used only when this
  // returns true.
  return !errors.HadError();
}

// The member function is a template argument, which gives each attribute a plain callback of its
// own with no lookup at run time. With no element behind the receiver the return value stays
// unset, and script sees undefined.
template <typename T, double (T::*kRead)() const>
void NumberGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (T* element = HolderOf<T>(info)) info.GetReturnValue().Set((element->*kRead)());
}

// The names are template arguments too. A string literal can't be one, so they have to be named
// arrays with static storage, such as kMeter and kValue.
template <typename T, const char* kInterface, const char* kAttribute>
void NumberSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  T* element = HolderOf<T>(info);
  if (element == nullptr || info.Length() < 1) return;
  // Ties an error to this interface and attribute, and must exist before the conversion that may
  // record one.
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, kAttribute);
  double number = 0;
  RefString text;
  if (!NumberText(info, errors, &number, &text)) return;
  // Stores the number as given, without clamping; limits apply on reading. With max at 100,
  // assigning 500 to value stores "500" while the getter returns 100.
  element->SetAttribute(AttributeName(kAttribute), text);
}

// HTMLMeterElement. -------------------------------------------------------------------------------

constexpr char kMeter[] = "HTMLMeterElement";
// Shared by both interfaces: the progress table and its setters use kValue and kMax as well.
constexpr char kValue[] = "value";
constexpr char kMin[] = "min";
constexpr char kMax[] = "max";
constexpr char kLow[] = "low";
constexpr char kHigh[] = "high";
constexpr char kOptimum[] = "optimum";

// In each row the getter and setter must belong to the same attribute: the getter computes from
// the element, while the setter writes the attribute named by its last template argument.
const MemberEntry kMeterAccessors[] = {
    {kValue, &NumberGetter<MeterElement, &MeterElement::Value>,
     &NumberSetter<MeterElement, kMeter, kValue>, nullptr, nullptr, kReader},
    {kMin, &NumberGetter<MeterElement, &MeterElement::Min>,
     &NumberSetter<MeterElement, kMeter, kMin>, nullptr, nullptr, kReader},
    {kMax, &NumberGetter<MeterElement, &MeterElement::Max>,
     &NumberSetter<MeterElement, kMeter, kMax>, nullptr, nullptr, kReader},
    {kLow, &NumberGetter<MeterElement, &MeterElement::Low>,
     &NumberSetter<MeterElement, kMeter, kLow>, nullptr, nullptr, kReader},
    {kHigh, &NumberGetter<MeterElement, &MeterElement::High>,
     &NumberSetter<MeterElement, kMeter, kHigh>, nullptr, nullptr, kReader},
    {kOptimum, &NumberGetter<MeterElement, &MeterElement::Optimum>,
     &NumberSetter<MeterElement, kMeter, kOptimum>, nullptr, nullptr, kReader},
};

// Handed to FindOrCreateInterfaceTemplate as the function that fills in a template. The trailing
// null and 0 pass an empty second table.
void InstallMeter(v8::Isolate* isolate, const ScriptWorld& world,
                  v8::Local<v8::FunctionTemplate> t) {
  element_bindings::SetUpHtmlElementInterface(isolate, world, t, kMeter, kMeterAccessors,
                                              std::size(kMeterAccessors), nullptr, 0);
}

// The record's address identifies the interface in this lookup, and the record in turn points back
// to this function.
v8::Local<v8::FunctionTemplate> MeterTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &MeterElement::kWrapperTypeRecord,
                                       &InstallMeter);
}

// HTMLProgressElement. ----------------------------------------------------------------------------

constexpr char kProgress[] = "HTMLProgressElement";

// max is set only to a number above 0; any other number is ignored.
void ProgressMaxSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Differs from NumberSetter just in the extra check on the number, so max can't share that
  // template.
  auto* progress = HolderOf<ProgressElement>(info);
  if (progress == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kProgress, kMax);
  double number = 0;
  RefString text;
  // The conversion runs before the range check, so NaN or infinity still raises the type error,
  // whereas 0 or -2 returns silently and leaves the attribute as it was: with max="4", assigning
  // -2 keeps "4".
  if (!NumberText(info, errors, &number, &text) || number <= 0) return;
  progress->SetAttribute(AttributeName(kMax), text);
}

// position is computed from value and max and has no setter, which is why its name can be a plain
// literal here.
const MemberEntry kProgressAccessors[] = {
    {kValue, &NumberGetter<ProgressElement, &ProgressElement::Value>,
     &NumberSetter<ProgressElement, kProgress, kValue>, nullptr, nullptr, kReader},
    {kMax, &NumberGetter<ProgressElement, &ProgressElement::Max>, &ProgressMaxSetter, nullptr,
     nullptr, kReader},
    {"position", &NumberGetter<ProgressElement, &ProgressElement::Position>, nullptr, nullptr,
     nullptr, kReader},
};

void InstallProgress(v8::Isolate* isolate, const ScriptWorld& world,
                     v8::Local<v8::FunctionTemplate> t) {
  element_bindings::SetUpHtmlElementInterface(isolate, world, t, kProgress, kProgressAccessors,
                                              std::size(kProgressAccessors), nullptr, 0);
}

v8::Local<v8::FunctionTemplate> ProgressTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &ProgressElement::kWrapperTypeRecord,
                                       &InstallProgress);
}

}  // namespace

// The fields are positional, so their order must follow WrapperTypeRecord. The last one links to
// the HtmlElement record as the parent interface. Only addresses of other records are taken, so it
// doesn't matter which source file is initialised first.
const WrapperTypeRecord MeterElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                            &MeterTemplate,
                                                            nullptr,
                                                            &TraceNodeWrappersOf,
                                                            nullptr,
                                                            "HTMLMeterElement",
                                                            kWrapperClassIdNode << 1,
                                                            &HtmlElement::kWrapperTypeRecord};

// Same layout as the meter's record, with its own template function and interface name; the two
// must be kept in step if the record type gains a field.
const WrapperTypeRecord ProgressElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                               &ProgressTemplate,
                                                               nullptr,
                                                               &TraceNodeWrappersOf,
                                                               nullptr,
                                                               "HTMLProgressElement",
                                                               kWrapperClassIdNode << 1,
                                                               &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
