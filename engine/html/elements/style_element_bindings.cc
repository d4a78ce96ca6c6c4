// The script interface of the style element, HTMLStyleElement: the reflected media and type, the
// element's sheet (null while it has none) and disabled, which reads and sets the sheet's
// disabled flag (false, and setting it does nothing, while there is no sheet). Main thread only.

#include <v8.h>

#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/html_style_element.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::ReturnWrapper;
using element_bindings::TraceNodeWrappersOf;

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// These names are arrays with static storage because they serve as template arguments below, where
// C++ does not accept a string literal.
constexpr char kStyleInterface[] = "HTMLStyleElement";
constexpr char kMedia[] = "media";
constexpr char kType[] = "type";
using Reflected = element_bindings::ReflectedAttributes<StyleElement, kStyleInterface>;

// When HolderOf gives null no return value is set, so script reads undefined.
void SheetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (StyleElement* style = HolderOf<StyleElement>(info))
    ReturnWrapper(info, style->sheet_object());
}

void DisabledGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (StyleElement* style = HolderOf<StyleElement>(info)) {
    StyleSheet* sheet = style->sheet_object();
    info.GetReturnValue().Set(sheet != nullptr && sheet->disabled());
  }
}

void DisabledSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  StyleElement* style = HolderOf<StyleElement>(info);
  // V8 gives undefined for an argument that was not passed, which would convert to false and
  // enable the sheet; the length test leaves the flag alone instead.
  if (style == nullptr || info.Length() < 1) return;
  if (StyleSheet* sheet = style->sheet_object()) {
    // The conversion follows JavaScript truthiness: the string "false" disables the sheet, while 0
    // and "" enable it. The flag lives on the sheet alone, so a value set while there is none is
    // not remembered.
    sheet->SetDisabled(info[0]->BooleanValue(info.GetIsolate()));
  }
}

// Each row gives the name, then the getter, then the setter; sheet has a null setter, as script
// may only read it.
const MemberEntry kStyleAccessors[] = {
    {"media", &Reflected::Get<kMedia>, &Reflected::Set<kMedia>, nullptr, nullptr, kReader},
    {"type", &Reflected::Get<kType>, &Reflected::Set<kType>, nullptr, nullptr, kReader},
    {"sheet", &SheetGetter, nullptr, nullptr, nullptr, kReader},
    {"disabled", &DisabledGetter, &DisabledSetter, nullptr, nullptr, kReader},
};

// Fills in the template t for one world. The parent template is asked for in the same world, so
// the prototype chain stays within it. The signature is made from t, so that it matches receivers
// created from t or from a template that inherits from it.
void InstallStyleElement(v8::Isolate* isolate, const ScriptWorld& world,
                         v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kStyleInterface,
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kStyleAccessors, std::size(kStyleAccessors));
}

// The record's address and the world are what the lookup gets to identify the template;
// InstallStyleElement is handed over to set up a new one.
v8::Local<v8::FunctionTemplate> StyleElementTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &StyleElement::kWrapperTypeRecord,
                                       &InstallStyleElement);
}

}  // namespace

// The fields are set by position, so their order must follow WrapperTypeRecord. This record and
// StyleElementTemplate refer to each other, which works because each takes only the other's
// address. The last field links to the parent interface's record, the same parent that
// InstallStyleElement inherits from.
const WrapperTypeRecord StyleElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                            &StyleElementTemplate,
                                                            nullptr,
                                                            &TraceNodeWrappersOf,
                                                            nullptr,
                                                            kStyleInterface,
                                                            kWrapperClassIdNode << 1,
                                                            &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
