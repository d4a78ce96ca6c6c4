// The script interface of the details element: HTMLDetailsElement with open, which reflects the
// open attribute. The summary element's interface is HTMLElement itself. Main thread only.

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/details_element.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::TraceNodeWrappersOf;

// The open accessor goes on the prototype and is visible to the page's main world and to other
// script worlds alike.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr char kInterface[] = "HTMLDetailsElement";

// The answer is worked out from the attribute on each read, so it can't fall out of step with
// markup changes. When the holder is not a details, no return value is set and script sees
// undefined.
void OpenGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (DetailsElement* details = HolderOf<DetailsElement>(info)) {
    info.GetReturnValue().Set(details->IsOpen());
  }
}

// Assigning stores truthiness, not text: `details.open = 0` removes the attribute and
// `details.open = 1` adds it. SetOpen goes through the attribute, so script changes queue the same
// toggle event as clicks.
void OpenSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  DetailsElement* details = HolderOf<DetailsElement>(info);
  if (details == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, "open");
  const bool open = ConvertToBoolean(info.GetIsolate(), info[0], errors);
  // A failed conversion leaves the attribute as it was.
  if (errors.HadError()) return;
  details->SetOpen(open);
}

const MemberEntry kAccessors[] = {
    {"open", &OpenGetter, &OpenSetter, nullptr, nullptr, kReader},
};

void InstallDetails(v8::Isolate* isolate, const ScriptWorld& world,
                    v8::Local<v8::FunctionTemplate> t) {
  // The accessor count comes from the table itself, so a new row needs no other edit here.
  element_bindings::SetUpHtmlElementInterface(isolate, world, t, kInterface, kAccessors,
                                              std::size(kAccessors), nullptr, 0);
}

v8::Local<v8::FunctionTemplate> DetailsTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &DetailsElement::kWrapperTypeRecord,
                                       &InstallDetails);
}

}  // namespace

// The address of this record is the class identity: SummaryElement::HeadedDetails compares against
// it before casting its parent to DetailsElement. The last entry links to HtmlElement's record,
// the parent interface.
const WrapperTypeRecord DetailsElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                              &DetailsTemplate,
                                                              nullptr,
                                                              &TraceNodeWrappersOf,
                                                              nullptr,
                                                              kInterface,
                                                              kWrapperClassIdNode << 1,
                                                              &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
