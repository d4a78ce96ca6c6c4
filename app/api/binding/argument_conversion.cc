/*
 * Turns a call's holder or next argument into a native value. The members that throw share one
 * pattern: look for a source, try to convert it, advance only on success and otherwise end in
 * ThrowError, which reads the insufficient flag and the index left in place.
 * NextDictionaryArgument, ObjectArgumentToDictionary and ScriptValueToWideString just answer
 * false, so the throwing is left to their callers.
 */
#include "app/api/binding/argument_conversion.h"

#include <v8-isolate.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include "app/api/binding/script_value_conversion.h"

namespace app {

bool ArgumentCursor::NextNegatedBoolean(int32_t* out) {
  if (!HasNext()) {
    // Must come before the ThrowError below, which picks the too-few-arguments text by this flag.
    SetInsufficient();
  } else if (v8::Local<v8::Value> value = PeekNext(); value->IsBoolean()) {
    *out = value.As<v8::Boolean>()->Value() ? kChoiceForTrue : kChoiceForFalse;
    Advance();
    return true;
  }
  ThrowError();
  return false;
}

v8::Local<v8::Value> ArgumentCursor::ArgumentAt(int32_t index) const {
  if (index < 0 || index >= info_->Length()) return v8::Undefined(isolate_);
  return (*info_)[index];
}

bool HolderLacksNative(const ArgumentCursor& cursor) {
  v8::Local<v8::Object> holder = cursor.info().Holder();
  // Tested first because field 0 may be read only on an object that has internal fields.
  if (holder->InternalFieldCount() == 0) return true;
  return holder->GetAlignedPointerFromInternalField(0) == nullptr;
}

void ThrowNativeObjectGone(v8::Isolate* isolate) {
  isolate->ThrowException(MakeErrorKindB(isolate, kNativeObjectGoneMessage));
}

bool ConvertWideStringParameter(std::u16string* out, ArgumentCursor* cursor, uint32_t flags) {
  out->clear();
  bool converted = false;
  if (flags & kHolderParameter) {
    if (HolderLacksNative(*cursor)) {
      ThrowNativeObjectGone(cursor->isolate());
      // Leaves at once: going on to ThrowError would throw a second error over this one.
      return false;
    }
    // An object holder never converts, so this ends in the argument error below.
    converted = ScriptValueToWideString(cursor->info().Holder(), out);
  } else if (cursor->HasNext()) {
    converted = ScriptValueToWideString(cursor->PeekNext(), out);
    if (converted) cursor->Advance();
  } else {
    cursor->SetInsufficient();
  }
  if (!converted) cursor->ThrowError();
  return converted;
}

bool ArgumentCursor::NextStringList(std::vector<std::string>* out, bool from_holder) {
  bool converted = false;
  if (from_holder) {
    if (HolderLacksNative(*this)) {
      ThrowNativeObjectGone(isolate_);
      return false;
    }
    converted = ScriptArrayToStringVector(info_->Holder(), out);
  } else if (HasNext()) {
    converted = ScriptArrayToStringVector(PeekNext(), out);
    if (converted) Advance();
  } else {
    SetInsufficient();
  }
  if (!converted) ThrowError();
  return converted;
}

bool ConvertDictionaryParameter(ScriptDictionary* out, ArgumentCursor* cursor, uint32_t flags) {
  *out = ScriptDictionary();
  // NextDictionaryArgument does not look for the native object, so a released holder has to be
  // caught here.
  if ((flags & kHolderParameter) && HolderLacksNative(*cursor)) {
    ThrowNativeObjectGone(cursor->isolate());
    return false;
  }
  bool converted = NextDictionaryArgument(cursor, flags, /*is_first_parameter=*/true, out);
  if (!converted) cursor->ThrowError();
  return converted;
}

bool NextDictionaryArgument(ArgumentCursor* cursor, uint32_t flags, bool is_first_parameter,
                            ScriptDictionary* out) {
  if (is_first_parameter && (flags & kHolderParameter)) {
    v8::Local<v8::Object> holder = cursor->info().Holder();
    if (!holder->IsObject() || holder->IsFunction()) return false;
    *out = ScriptDictionary(cursor->isolate(), holder);
    // The holder uses up no argument. The index stays where it is, so in holder mode the second
    // parameter reads argument 0.
    return true;
  }
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
    return false;
  }
  if (!ObjectArgumentToDictionary(cursor->isolate(), cursor->PeekNext(), out)) return false;
  cursor->Advance();
  return true;
}

bool ObjectArgumentToDictionary(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                ScriptDictionary* out) {
  // Functions count as objects in the engine and need their own test. Arrays are objects too and
  // pass.
  if (value.IsEmpty() || !value->IsObject() || value->IsFunction()) return false;
  *out = ScriptDictionary(isolate, value.As<v8::Object>());
  return true;
}

bool ScriptValueToWideString(v8::Local<v8::Value> value, std::u16string* out) {
  if (value.IsEmpty() || !value->IsString()) return false;
  // No isolate is passed in, so the caller must have one entered on this thread.
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  v8::String::Value units(isolate, value);
  if (units.length() == 0) {
    out->clear();
    return true;
  }
  // Copies by length, not up to a NUL: a three-unit string with a NUL in the middle gives three
  // units. The copy is needed because the buffer goes away with `units`.
  out->assign(reinterpret_cast<const char16_t*>(*units), static_cast<size_t>(units.length()));
  return true;
}

}  // namespace app
