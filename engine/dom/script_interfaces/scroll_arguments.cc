/*
 * Turns the arguments of a scroll call into ScrollToOptions, choosing between two forms by
 * argument count. The coordinate form marks left and top as present before it converts them, while
 * the dictionary form marks each one only after its member has converted. A failing step returns
 * at once, so after false the options may be partly filled and are not to be used.
 */
#include "engine/dom/script_interfaces/scroll_arguments.h"

#include <string>
#include <tuple>

#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"

namespace engine {

bool ReadScrollArguments(const v8::FunctionCallbackInfo<v8::Value>& info, BindingErrorState& errors,
                         ScrollToOptions* options, std::string* behavior) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() >= 2) {
    options->has_left = options->has_top = true;
    options->left = ToNumberFast(isolate, info[0], errors);
    if (errors.HadError()) return false;
    options->top = ToNumberFast(isolate, info[1], errors);
    return !errors.HadError();
  }
  if (info.Length() == 0 || IsUndefinedOrNull(info[0])) return true;
  // A lone number ends up here: scrollTo(5) has length 1 and 5 is not an object, so it throws
  // instead of setting left.
  if (!info[0]->IsObject()) {
    errors.ThrowTypeError(ValueTypeMessage("ScrollToOptions").c_str());
    return false;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> dictionary = info[0].As<v8::Object>();
  // Members are read in name order: behavior, left, top.
  v8::Local<v8::Value> value;
  if (!dictionary->Get(context, MemberName(isolate, "behavior")).ToLocal(&value)) return false;
  if (!value->IsUndefined()) {
    v8::Local<v8::String> text;
    if (!value->ToString(context).ToLocal(&text)) return false;
    v8::String::Utf8Value utf8(isolate, text);
    // The text is stored in the caller's string because utf8 is destroyed at the end of this
    // block, while options->behavior goes on referring to the characters.
    behavior->assign(*utf8, utf8.length());
    ScrollBehavior parsed;
    if (!ParseScrollBehavior(*behavior, &parsed)) {
      errors.ThrowTypeError(
          DictionaryMemberMessage("ScrollToOptions", "behavior", kBehaviorMustBeKnown).c_str());
      return false;
    }
    options->behavior = *behavior;
  }
  for (auto [name, present, number] : {std::tuple{"left", &options->has_left, &options->left},
                                       std::tuple{"top", &options->has_top, &options->top}}) {
    if (!dictionary->Get(context, MemberName(isolate, name)).ToLocal(&value)) return false;
    if (value->IsUndefined()) continue;
    *number = ToNumberFast(isolate, value, errors);
    if (errors.HadError()) return false;
    *present = true;
  }
  return true;
}

}  // namespace engine
