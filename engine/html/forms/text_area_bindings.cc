// The script interface of the text area: HTMLTextAreaElement (value, defaultValue, textLength,
// type, rows, cols, wrap, name, placeholder, dirName, required, disabled, readOnly, form,
// willValidate, validity, validationMessage, checkValidity, reportValidity, setCustomValidity),
// with the members every text control carries (selection, maxLength, minLength). Main thread only.

#include <v8.h>

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/text_area_element.h"
#include "engine/html/forms/text_control_bindings.h"

namespace engine {

// Declared outside the unnamed namespace below so that the call in ValidityGetter links to the
// shared definition; inside it, this would name a separate function local to this file.
void ReturnFormControlValidity(const v8::FunctionCallbackInfo<v8::Value>& info);

namespace {

using element_bindings::HolderOf;
using element_bindings::ReturnString;
using element_bindings::ReturnWrapper;
using element_bindings::SetUpHtmlElementInterface;
using element_bindings::TraceNodeWrappersOf;

// Used for writable accessors as well as read-only ones; a null setter in the table is what makes
// a member read-only.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// These are named arrays because a string literal cannot be a template argument, and the accessors
// below take the attribute name as one. They hold the content attribute names in lower case, so
// the script members dirName and readOnly map to dirname and readonly.
constexpr char kInterface[] = "HTMLTextAreaElement";
constexpr char kName[] = "name";
constexpr char kPlaceholder[] = "placeholder";
constexpr char kWrap[] = "wrap";
constexpr char kDirName[] = "dirname";
constexpr char kRequired[] = "required";
constexpr char kDisabled[] = "disabled";
constexpr char kReadOnly[] = "readonly";
constexpr char kRows[] = "rows";
constexpr char kCols[] = "cols";
using Reflected = element_bindings::ReflectedAttributes<TextAreaElement, kInterface>;

// Converts the first argument. The conversion can fail, for example when an object's toString
// throws, so callers test errors.HadError() before they use the result and leave the element
// unchanged on failure.
RefString StringArgument(const v8::FunctionCallbackInfo<v8::Value>& info, const char* member,
                         BindingErrorState& errors) {
  return ConvertToRefString(info.GetIsolate(), info[0], errors);
}

// As in the other getters here, a null holder leaves the return value unset, which script sees as
// undefined.
void ValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextAreaElement* area = HolderOf<TextAreaElement>(info)) ReturnString(info, area->Value());
}

void ValueSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextAreaElement* area = HolderOf<TextAreaElement>(info);
  if (area == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, "value");
  // A nullable string: null is the empty text.
  RefString value;
  // Only null itself takes this branch. undefined goes through the ordinary conversion below, and
  // so does null in the defaultValue setter, which has no such case.
  if (info[0]->IsNull()) {
    MakeRefString(&value, "");
  } else {
    value = StringArgument(info, "value", errors);
    if (errors.HadError()) return;
  }
  // A script assignment asks for no change events and for the selection to move to the end of the
  // new text.
  area->SetValue(value, ValueChangeEventBehavior::kNone,
                 TextFieldSelectionBehavior::kSetSelectionToEnd);
}

void DefaultValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextAreaElement* area = HolderOf<TextAreaElement>(info))
    ReturnString(info, area->DefaultValue());
}

void DefaultValueSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextAreaElement* area = HolderOf<TextAreaElement>(info);
  if (area == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, "defaultValue");
  RefString value = StringArgument(info, "defaultValue", errors);
  if (errors.HadError()) return;
  area->SetDefaultValue(value);
}

// Measured on the same string the value getter returns, so textLength and value.length describe
// one text.
void TextLengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextAreaElement* area = HolderOf<TextAreaElement>(info))
    info.GetReturnValue().Set(area->Value().Length());
}

void TypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextAreaElement* area = HolderOf<TextAreaElement>(info))
    ReturnString(info, area->FormControlType().string());
}

// One body serves both rows and cols. The comparison with kRows is between array addresses, not
// characters, and works because each instantiation receives the address of one of the constants
// above. Any attribute other than kRows would read cols.
template <const char* kAttribute>
void SizeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextAreaElement* area = HolderOf<TextAreaElement>(info);
  if (area == nullptr) return;
  info.GetReturnValue().Set(kAttribute == kRows ? area->rows() : area->cols());
}

// rows and cols: 0 is refused with IndexSizeError; other values are written as their number.
template <const char* kAttribute>
void SizeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextAreaElement* area = HolderOf<TextAreaElement>(info);
  if (area == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, kAttribute);
  // The range checks below work on the unsigned result. With wrapping, -1 arrives as 4294967295
  // and ends up as the default, while 4294967296 arrives as 0 and is refused.
  uint32_t value = ConvertToUnsigned32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  // Zero is refused before anything is written, so the attribute keeps its earlier value when the
  // exception is thrown.
  if (value == 0) {
    errors.ThrowDomException(kIndexSizeError, "The size must be more than zero.");
    return;
  }
  // Values beyond the integer range fall back to the default, as the attribute would.
  const int32_t fallback = kAttribute == kRows ? kTextAreaDefaultRows : kTextAreaDefaultCols;
  // 2147483647 is written as it stands, while 2147483648 is replaced by the default. Testing the
  // range before the cast keeps a negative number from ever reaching the attribute.
  std::string text = std::to_string(value > INT32_MAX ? fallback : static_cast<int32_t>(value));
  RefString written;
  MakeRefString(&written, text.c_str());
  // The size is stored as attribute text, the same form that markup gives it, rather than in a
  // field of the element.
  area->SetAttribute(Reflected::Name<kAttribute>(), written);
}

// Presence alone counts: an area with disabled="false" in its markup still reads true.
template <const char* kAttribute>
void BooleanGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextAreaElement* area = HolderOf<TextAreaElement>(info))
    info.GetReturnValue().Set(area->HasAttribute(Reflected::Name<kAttribute>()));
}

template <const char* kAttribute>
void BooleanSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextAreaElement* area = HolderOf<TextAreaElement>(info);
  if (area == nullptr || info.Length() < 1) return;
  // JavaScript truthiness decides, so the string "false" sets the attribute and the empty string
  // removes it. BooleanValue cannot throw, which is why this setter needs no error state.
  if (info[0]->BooleanValue(info.GetIsolate())) {
    RefString empty;
    MakeRefString(&empty, "");
    area->SetAttribute(Reflected::Name<kAttribute>(), empty);
  } else {
    area->RemoveAttribute(Reflected::Name<kAttribute>());
  }
}

// The owner need not be an ancestor, since a control can name its form through the form attribute.
void FormGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextAreaElement* area = HolderOf<TextAreaElement>(info))
    ReturnWrapper(info, area->form_owner());
}

void WillValidateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextAreaElement* area = HolderOf<TextAreaElement>(info))
    info.GetReturnValue().Set(area->WillValidate());
}

void ValidityGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The receiver's type is checked here first; the shared function then gets the whole call info
  // and sets the return value itself.
  if (HolderOf<TextAreaElement>(info) != nullptr) ReturnFormControlValidity(info);
}

void ValidationMessageGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextAreaElement* area = HolderOf<TextAreaElement>(info))
    ReturnString(info, area->ValidationMessageText());
}

// Asks for the invalid event to be dispatched, so page handlers may run during this call. The area
// is not used again after it returns.
void CheckValidityMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextAreaElement* area = HolderOf<TextAreaElement>(info))
    info.GetReturnValue().Set(area->CheckValidity(nullptr, kCheckValidityDispatchInvalidEvent));
}

void ReportValidityMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextAreaElement* area = HolderOf<TextAreaElement>(info))
    info.GetReturnValue().Set(area->ReportValidity());
}

void SetCustomValidityMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextAreaElement* area = HolderOf<TextAreaElement>(info);
  if (area == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterface, "setCustomValidity");
  // V8 gives undefined for an argument that was not passed, so without this test a bare call would
  // go on to convert undefined into a message. The numbers passed to the message are one argument
  // required and none given.
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  RefString message = StringArgument(info, "setCustomValidity", errors);
  if (errors.HadError()) return;
  area->SetCustomValidationMessage(message);
}

// The first string is the name script sees, followed by the getter, the setter and the placement
// flags. Entries with a null setter, such as textLength and form, can only be read. The length is
// taken with std::size, so a new member needs just its row here.
const MemberEntry kAccessors[] = {
    {"value", &ValueGetter, &ValueSetter, nullptr, nullptr, kReader},
    {"defaultValue", &DefaultValueGetter, &DefaultValueSetter, nullptr, nullptr, kReader},
    {"textLength", &TextLengthGetter, nullptr, nullptr, nullptr, kReader},
    {"type", &TypeGetter, nullptr, nullptr, nullptr, kReader},
    {"rows", &SizeGetter<kRows>, &SizeSetter<kRows>, nullptr, nullptr, kReader},
    {"cols", &SizeGetter<kCols>, &SizeSetter<kCols>, nullptr, nullptr, kReader},
    {"wrap", &Reflected::Get<kWrap>, &Reflected::Set<kWrap>, nullptr, nullptr, kReader},
    {"name", &Reflected::Get<kName>, &Reflected::Set<kName>, nullptr, nullptr, kReader},
    {"placeholder", &Reflected::Get<kPlaceholder>, &Reflected::Set<kPlaceholder>, nullptr, nullptr,
     kReader},
    {"dirName", &Reflected::Get<kDirName>, &Reflected::Set<kDirName>, nullptr, nullptr, kReader},
    {"required", &BooleanGetter<kRequired>, &BooleanSetter<kRequired>, nullptr, nullptr, kReader},
    {"disabled", &BooleanGetter<kDisabled>, &BooleanSetter<kDisabled>, nullptr, nullptr, kReader},
    {"readOnly", &BooleanGetter<kReadOnly>, &BooleanSetter<kReadOnly>, nullptr, nullptr, kReader},
    {"form", &FormGetter, nullptr, nullptr, nullptr, kReader},
    {"willValidate", &WillValidateGetter, nullptr, nullptr, nullptr, kReader},
    {"validationMessage", &ValidationMessageGetter, nullptr, nullptr, nullptr, kReader},
    {"validity", &ValidityGetter, nullptr, nullptr, nullptr, kReader},
};

// The number is how many arguments the method requires; the 1 for setCustomValidity matches the
// count check in its callback.
const MethodEntry kMethods[] = {
    {"checkValidity", &CheckValidityMethod, 0, kMethod},
    {"reportValidity", &ReportValidityMethod, 0, kMethod},
    {"setCustomValidity", &SetCustomValidityMethod, 1, kMethod},
};

// Passed as the installer to FindOrCreateInterfaceTemplate, so it fills in a template for one
// isolate and world.
void InstallTextAreaElement(v8::Isolate* isolate, const ScriptWorld& world,
                            v8::Local<v8::FunctionTemplate> t) {
  SetUpHtmlElementInterface(isolate, world, t, kInterface, kAccessors, std::size(kAccessors),
                            kMethods, std::size(kMethods));
  // Adds the members shared by the text controls to the same template, after the interface itself
  // has been set up from the two tables.
  InstallTextControlMembers(isolate, world, t);
}

// This function and the wrapper type record refer to each other: the record holds this function's
// address, and the function passes the record's address on to name the interface whose template is
// wanted.
v8::Local<v8::FunctionTemplate> TextAreaElementTemplate(v8::Isolate* isolate,
                                                        const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TextAreaElement::kWrapperTypeRecord,
                                       &InstallTextAreaElement);
}

}  // namespace

// Links the interface to its template function, its tracing function and the HtmlElement record as
// its parent. Only the parent's address is stored, so the order in which the two records are
// initialized does not matter. The name repeats the text of kInterface, and the two must stay the
// same for errors and wrappers to agree.
const WrapperTypeRecord TextAreaElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                               &TextAreaElementTemplate,
                                                               nullptr,
                                                               &TraceNodeWrappersOf,
                                                               nullptr,
                                                               "HTMLTextAreaElement",
                                                               kWrapperClassIdNode << 1,
                                                               &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
