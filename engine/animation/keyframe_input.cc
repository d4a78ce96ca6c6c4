#include "engine/animation/keyframe_input.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/time/time_values.h"
#include "engine/animation/timing/easing_text.h"
#include "engine/bindings/contexts/script_call.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/property_predicates.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/rules/document_rules_state.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

constexpr int32_t kAliasBit = 0x200;
// The console source of script-related warnings.
constexpr int32_t kScriptConsoleSource = 1;

bool g_additive_keyframes = false;

bool IsAsciiUpper(uint32_t c) { return c >= 'A' && c <= 'Z'; }

v8::Local<v8::String> Key(v8::Isolate* isolate, const char* name) {
  return EngineStringFromText(isolate, name);
}

// The iterator `value` gives through its iterator method, or empty when it has none (false when
// reading or calling it threw: the error is recorded).
bool IteratorOf(v8::Local<v8::Context> context, v8::Local<v8::Value> value,
                BindingErrorState* errors, v8::Local<v8::Object>* out) {
  *out = {};
  if (!value->IsObject()) return true;
  v8::Isolate* isolate = context->GetIsolate();
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> method;
  if (!value.As<v8::Object>()->Get(context, v8::Symbol::GetIterator(isolate)).ToLocal(&method)) {
    errors->RethrowValue(try_catch.Exception());
    return false;
  }
  if (!method->IsFunction()) return true;
  v8::Local<v8::Value> iterator;
  if (!method.As<v8::Function>()->Call(context, value, 0, nullptr).ToLocal(&iterator)) {
    errors->RethrowValue(try_catch.Exception());
    return false;
  }
  if (!iterator->IsObject()) {
    errors->ThrowTypeError("The iterator method did not give an object.");
    return false;
  }
  *out = iterator.As<v8::Object>();
  return true;
}

// A member's value as text (false with the error recorded when it cannot be read as text).
bool ReadText(v8::Isolate* isolate, v8::Local<v8::Value> value, BindingErrorState* errors,
              RefString* out) {
  *out = ConvertToRefString(isolate, value, *errors);
  return !errors->HadError();
}

// The member `name` of `object` (false with the error recorded when reading threw).
bool ReadMember(v8::Local<v8::Context> context, v8::Local<v8::Object> object,
                v8::Local<v8::String> name, BindingErrorState* errors, v8::Local<v8::Value>* out) {
  v8::TryCatch try_catch(context->GetIsolate());
  if (!object->Get(context, name).ToLocal(out)) {
    errors->RethrowValue(try_catch.Exception());
    return false;
  }
  return true;
}

bool IsKeyframeMember(const RefString& name) {
  const std::string text = RefStringToUtf8(name);
  return text == "offset" || text == "easing" || text == "composite";
}

// The easing member parsed, when present (false when it does not parse).
bool ReadEasing(Element& element, v8::Local<v8::Context> context, v8::Local<v8::Object> object,
                BindingErrorState* errors, TimingFunctionRef* out) {
  v8::Local<v8::Value> value;
  if (!ReadMember(context, object, Key(context->GetIsolate(), "easing"), errors, &value)) {
    return false;
  }
  if (value->IsUndefined()) return true;
  RefString text;
  if (!ReadText(context->GetIsolate(), value, errors, &text)) return false;
  *out = ParseEasingText(text, element.document(), errors);
  return static_cast<bool>(*out);
}

// Whether the composite member says add (false with the error recorded when reading failed).
bool ReadComposite(v8::Local<v8::Context> context, v8::Local<v8::Object> object,
                   BindingErrorState* errors, bool* add) {
  *add = false;
  v8::Local<v8::Value> value;
  if (!ReadMember(context, object, Key(context->GetIsolate(), "composite"), errors, &value)) {
    return false;
  }
  if (value->IsUndefined()) return true;
  RefString text;
  if (!ReadText(context->GetIsolate(), value, errors, &text)) return false;
  *add = RefStringToUtf8(text) == "add";
  return true;
}

// The object's own member names in order (false with the error recorded).
bool MemberNames(v8::Local<v8::Context> context, v8::Local<v8::Object> object,
                 BindingErrorState* errors, std::vector<v8::Local<v8::String>>* out) {
  v8::TryCatch try_catch(context->GetIsolate());
  v8::Local<v8::Array> names;
  if (!object->GetOwnPropertyNames(context).ToLocal(&names)) {
    errors->RethrowValue(try_catch.Exception());
    return false;
  }
  for (uint32_t i = 0; i < names.As<v8::Array>()->Length(); ++i) {
    v8::Local<v8::Value> name;
    if (!names->Get(context, i).ToLocal(&name)) {
      errors->RethrowValue(try_catch.Exception());
      return false;
    }
    v8::Local<v8::String> text;
    if (!name->ToString(context).ToLocal(&text)) {
      errors->RethrowValue(try_catch.Exception());
      return false;
    }
    out->push_back(text);
  }
  return true;
}

RefString NameText(v8::Isolate* isolate, v8::Local<v8::String> name) {
  SilentBindingErrorState errors(isolate);
  return ConvertToRefString(isolate, name, errors);
}

}  // namespace

void SetAdditiveKeyframesEnabled(bool enabled) { g_additive_keyframes = enabled; }

ScriptIterator::ScriptIterator(v8::Isolate* isolate, v8::Local<v8::Object> iterator)
    : isolate_(isolate),
      iterator_(iterator),
      next_key_(Key(isolate, "next")),
      done_key_(Key(isolate, "done")),
      value_key_(Key(isolate, "value")),
      value_(v8::Null(isolate)) {}

bool ScriptIterator::Next(v8::Local<v8::Context> context, BindingErrorState* errors) {
  if (done_) return false;
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> next;
  if (!iterator_->Get(context, next_key_).ToLocal(&next)) {
    errors->RethrowValue(try_catch.Exception());
    done_ = true;
    return false;
  }
  if (!next->IsFunction()) {
    errors->ThrowTypeError("The iterator has no next method.");
    done_ = true;
    return false;
  }
  v8::Local<v8::Value> result;
  if (!next.As<v8::Function>()->Call(context, iterator_, 0, nullptr).ToLocal(&result)) {
    errors->RethrowValue(try_catch.Exception());
    done_ = true;
    return false;
  }
  if (!result->IsObject()) {
    errors->ThrowTypeError("The iterator's next method did not give an object.");
    done_ = true;
    return false;
  }
  v8::Local<v8::Object> record = result.As<v8::Object>();
  if (!record->Get(context, value_key_).ToLocal(&value_)) {
    errors->RethrowValue(try_catch.Exception());
    try_catch.Reset();
    value_ = v8::Undefined(isolate_);
  }
  v8::Local<v8::Value> done;
  if (!record->Get(context, done_key_).ToLocal(&done)) {
    errors->RethrowValue(try_catch.Exception());
    done_ = true;
    return false;
  }
  done_ = done->BooleanValue(isolate_);
  return !done_;
}

int32_t PropertyIdFromKeyframeName(const RefString& name) {
  const std::string text = RefStringToUtf8(name);
  if (text.size() >= 2 && text[0] == '-' && text[1] == '-') return kPropertyVariable;
  if (text.empty() || text[0] == '-' || IsAsciiUpper(static_cast<uint8_t>(text[0]))) return 0;
  if (text == "cssFloat") return kPropertyFloat;
  if (text == "cssOffset") return kPropertyOffset;
  std::string hyphenated;
  hyphenated.reserve(text.size() + 4);
  for (char c : text) {
    if (c == '-') return 0;
    if (IsAsciiUpper(static_cast<uint8_t>(c))) {
      hyphenated.push_back('-');
      hyphenated.push_back(static_cast<char>(c - 'A' + 'a'));
    } else {
      hyphenated.push_back(c);
    }
  }
  RefString built;
  MakeRefStringFromUtf8(&built, hyphenated.data(), hyphenated.size());
  return PropertyIdFromString(built) & ~kAliasBit;
}

// The element kind these two resolutions serve (vector graphics) is not built in this engine:
// no element carries its node flag, so they resolve nothing.
int32_t PropertyIdFromPresentationAttributeName(const RefString&, const Element&) { return 0; }
QualifiedName* AnimatableAttributeFromKeyframeName(const RefString&, const Element&) {
  return nullptr;
}

KeyframeOffsetValue ReadDoubleOrNull(v8::Local<v8::Context> context, v8::Local<v8::Object> object,
                                     const char* name) {
  v8::TryCatch try_catch(context->GetIsolate());
  v8::Local<v8::Value> value;
  if (!object->Get(context, Key(context->GetIsolate(), name)).ToLocal(&value) ||
      value->IsUndefined()) {
    return {};
  }
  if (value->IsNull()) return {true, true, 0};
  double number = 0;
  if (!value->NumberValue(context).To(&number)) return {};
  return {true, false, number};
}

bool CheckKeyframeOffset(double offset, double previous, BindingErrorState* errors) {
  if (std::isnan(offset)) {
    errors->ThrowTypeError("A keyframe offset must be a number.");
    return false;
  }
  if (offset < 0 || offset > 1) {
    errors->ThrowTypeError("A keyframe offset must lie between 0 and 1.");
    return false;
  }
  if (offset < previous) {
    errors->ThrowTypeError("Keyframe offsets must be in order.");
    return false;
  }
  return true;
}

void SetKeyframeProperty(Element& element, StyleKeyframe& keyframe, const RefString& name,
                         const RefString& value, ExecutionContext* context) {
  Document* document = element.document();
  const StyleParserContext* parser = document != nullptr
                                         ? StyleParserContext::ForDocument(*document)
                                         : StyleParserContext::Default();
  const int32_t id = PropertyIdFromKeyframeName(name);
  if (id != 0) {
    KeyframeValueResult result;
    if (id == kPropertyVariable) {
      DocumentRulesState* rules =
          document != nullptr ? DocumentRulesState::Of(*document) : nullptr;
      result = keyframe.SetCustomPropertyText(InternedString(name), value, parser,
                                              rules != nullptr ? rules->property_registry()
                                                               : nullptr);
    } else {
      result = keyframe.SetStyleValueText(id, value, parser);
    }
    if (!result.parsed && context != nullptr && context->IsDocument() &&
        static_cast<Document*>(context)->frame() != nullptr) {
      auto* page = static_cast<Document*>(context);
      ConsoleMessage message;
      message.source = kScriptConsoleSource;
      message.level = kConsoleLevelWarning;
      message.text = "A keyframe value was ignored: " + RefStringToUtf8(name) + ": " +
                     RefStringToUtf8(value);
      if (std::unique_ptr<ScriptSourceLocation> where = CaptureSourceLocation(context)) {
        message.url = RefStringToUtf8(where->url());
        message.line = where->line_number();
      }
      message.timestamp =
          static_cast<double>(base::WallTime::Now().ToMicrosecondsSince1601() -
                                              base::WallTime::kUnixEpochOffset) /
          1000;
      page->AddConsoleMessage(std::move(message));
    }
    return;
  }
  if (int32_t presentation = PropertyIdFromPresentationAttributeName(name, element)) {
    keyframe.SetPresentationValueText(presentation, value, parser);
    return;
  }
  if (QualifiedName* attribute = AnimatableAttributeFromKeyframeName(name, element)) {
    keyframe.SetAttributeText(attribute, value);
  }
}

KeyframeModel* ConvertKeyframesInput(Element* element, v8::Local<v8::Value> input,
                                     ScriptContextState* state, BindingErrorState* errors) {
  if (element == nullptr || input.IsEmpty() || input->IsNullOrUndefined() || state == nullptr) {
    return nullptr;
  }
  v8::Local<v8::Context> context = state->GetContext();
  if (!input->IsObject()) {
    errors->ThrowTypeError("Keyframes must be given as an object or a list of objects.");
    return nullptr;
  }
  v8::Local<v8::Object> iterator;
  if (!IteratorOf(context, input, errors, &iterator)) return nullptr;
  if (iterator.IsEmpty()) {
    return ConvertPropertyIndexedKeyframes(*element, input.As<v8::Object>(), context, errors);
  }
  ScriptIterator reader(context->GetIsolate(), iterator);
  std::vector<v8::Local<v8::Object>> dictionaries;
  if (!ReadKeyframeSequence(&reader, context, errors, &dictionaries)) return nullptr;
  return ConvertKeyframeList(*element, dictionaries, context, errors);
}

bool ReadKeyframeSequence(ScriptIterator* iterator, v8::Local<v8::Context> context,
                          BindingErrorState* errors, std::vector<v8::Local<v8::Object>>* out) {
  while (iterator->Next(context, errors)) {
    v8::Local<v8::Value> value = iterator->current_value();
    if (!value->IsObject()) {
      errors->ThrowTypeError("Every keyframe must be an object.");
      return false;
    }
    out->push_back(value.As<v8::Object>());
  }
  return !errors->HadError();
}

KeyframeModel* ConvertKeyframeList(Element& element,
                                   const std::vector<v8::Local<v8::Object>>& dictionaries,
                                   v8::Local<v8::Context> context, BindingErrorState* errors) {
  v8::Isolate* isolate = context->GetIsolate();
  ExecutionContext* owner = element.document();
  KeyframeVector keyframes;
  double previous = 0;
  for (v8::Local<v8::Object> dictionary : dictionaries) {
    auto keyframe = base::MakeRefCounted<StyleKeyframe>();
    KeyframeOffsetValue offset = ReadDoubleOrNull(context, dictionary, "offset");
    if (offset.has_value && !offset.is_null) {
      if (!CheckKeyframeOffset(offset.number, previous, errors)) return nullptr;
      keyframe->set_offset(offset.number);
      previous = offset.number;
    }
    bool add = false;
    if (!ReadComposite(context, dictionary, errors, &add)) return nullptr;
    if (add) keyframe->set_composite(kCompositeAdd);
    TimingFunctionRef easing;
    if (!ReadEasing(element, context, dictionary, errors, &easing)) return nullptr;
    if (easing) keyframe->SetEasing(std::move(easing));
    std::vector<v8::Local<v8::String>> names;
    if (!MemberNames(context, dictionary, errors, &names)) return nullptr;
    for (v8::Local<v8::String> name : names) {
      RefString name_text = NameText(isolate, name);
      if (IsKeyframeMember(name_text)) continue;
      v8::Local<v8::Value> value;
      if (!ReadMember(context, dictionary, name, errors, &value)) return nullptr;
      v8::Local<v8::Object> list;
      if (!IteratorOf(context, value, errors, &list)) return nullptr;
      if (!list.IsEmpty()) {
        errors->ThrowTypeError("A keyframe of a list gives each property one value, not a list.");
        return nullptr;
      }
      RefString text;
      if (!ReadText(isolate, value, errors, &text)) return nullptr;
      SetKeyframeProperty(element, *keyframe, name_text, text, owner);
    }
    keyframes.push_back(std::move(keyframe));
  }
  return BuildValidatedKeyframeModel(std::move(keyframes), errors);
}

bool ReadPropertyValues(v8::Local<v8::Context> context, v8::Local<v8::Object> dictionary,
                        v8::Local<v8::String> name, BindingErrorState* errors,
                        std::vector<RefString>* out) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> value;
  if (!ReadMember(context, dictionary, name, errors, &value)) return false;
  v8::Local<v8::Object> list;
  if (!IteratorOf(context, value, errors, &list)) return false;
  if (list.IsEmpty()) {
    RefString text;
    if (!ReadText(isolate, value, errors, &text)) return false;
    out->push_back(text);
    return true;
  }
  ScriptIterator reader(isolate, list);
  while (reader.Next(context, errors)) {
    RefString text;
    if (!ReadText(isolate, reader.current_value(), errors, &text)) {
      errors->Clear();
      errors->ThrowTypeError("Every value of a property's list must be readable as text.");
      return false;
    }
    out->push_back(text);
  }
  return !errors->HadError();
}

KeyframeModel* ConvertPropertyIndexedKeyframes(Element& element, v8::Local<v8::Object> dictionary,
                                               v8::Local<v8::Context> context,
                                               BindingErrorState* errors) {
  v8::Isolate* isolate = context->GetIsolate();
  TimingFunctionRef easing;
  if (!ReadEasing(element, context, dictionary, errors, &easing)) return nullptr;
  KeyframeOffsetValue offset = ReadDoubleOrNull(context, dictionary, "offset");
  const bool has_offset = offset.has_value && !offset.is_null;
  if (has_offset && !CheckKeyframeOffset(offset.number, 0, errors)) return nullptr;
  bool add = false;
  if (!ReadComposite(context, dictionary, errors, &add)) return nullptr;
  std::vector<v8::Local<v8::String>> names;
  if (!MemberNames(context, dictionary, errors, &names)) return nullptr;
  KeyframeVector keyframes;
  for (v8::Local<v8::String> name : names) {
    RefString name_text = NameText(isolate, name);
    if (IsKeyframeMember(name_text)) continue;
    std::vector<RefString> values;
    if (!ReadPropertyValues(context, dictionary, name, errors, &values)) return nullptr;
    const size_t count = values.size();
    for (size_t j = 0; j < count; ++j) {
      auto keyframe = base::MakeRefCounted<StyleKeyframe>();
      keyframe->set_offset(has_offset ? offset.number
                           : count == 1
                               ? 1
                               : static_cast<double>(j) / static_cast<double>(count - 1));
      if (easing) keyframe->SetEasing(easing);
      if (add) keyframe->set_composite(kCompositeAdd);
      SetKeyframeProperty(element, *keyframe, name_text, values[j], element.document());
      keyframes.push_back(std::move(keyframe));
    }
  }
  // Stable: keyframes of equal offsets keep the order they were made in (member order, then
  // value order), so every run gives the same model.
  std::stable_sort(keyframes.begin(), keyframes.end(),
                   [](const base::RefPtr<Keyframe>& a, const base::RefPtr<Keyframe>& b) {
                     return a->offset() < b->offset();
                   });
  return BuildValidatedKeyframeModel(std::move(keyframes), errors);
}

KeyframeModel* BuildValidatedKeyframeModel(KeyframeVector keyframes, BindingErrorState* errors) {
  KeyframeModel* model = KeyframeModel::Create(
      std::move(keyframes), TimingFunctionRef::Share(TimingFunction::SharedLinear()));
  if (g_additive_keyframes) return model;
  AnimatedPropertyKeySet keys;
  model->Properties(&keys);
  bool refused = false;
  keys.ForEach([&](const auto& bucket) {
    if (refused) return;
    if (bucket.key.kind != AnimatedPropertyKey::kStyleProperty &&
        bucket.key.kind != AnimatedPropertyKey::kCustomProperty) {
      return;
    }
    const PropertyKeyframeVector* group = model->GroupFor(bucket.key);
    if (group == nullptr) return;
    for (const base::RefPtr<PropertyKeyframe>& keyframe : *group) {
      if (keyframe->IsNeutral()) {
        errors->ThrowDomException(kNotSupportedErrorCode,
                                  "Keyframes that leave out a property's value at 0 or 1 are not "
                                  "supported.");
        refused = true;
        return;
      }
      if (keyframe->composite() != kCompositeReplace) {
        errors->ThrowDomException(kNotSupportedErrorCode,
                                  "Keyframes that add to the underlying value are not supported.");
        refused = true;
        return;
      }
    }
  });
  return refused ? nullptr : model;
}

}  // namespace engine
