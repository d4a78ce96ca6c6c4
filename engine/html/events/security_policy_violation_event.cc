/*
 * Builds the event that reports a content security policy refusal and exposes it to script through
 * read-only attributes. The script constructor reads the dictionary into a
 * SecurityPolicyViolationEventInit, and Construct copies over what was given: null marks an absent
 * text, and a flag marks an absent number. The getters are stamped from two templates, one for
 * texts and one for numbers. The disposition is the exception among the texts: it is stored as a
 * code and turned back into a word when read.
 */
#include "engine/html/events/security_policy_violation_event.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// The member `name` of `object`; false with the error recorded when reading it threw.
bool ReadMember(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name,
                v8::Local<v8::Value>* value, BindingErrorState& errors) {
  // The read can run a script getter. What it throws is caught here and passed on through
  // `errors`, so the failure is reported in the constructor's context.
  v8::TryCatch try_catch(isolate);
  if (!object->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, name))
           .ToLocal(value)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  // A missing member is not a failure: `value` is then undefined, which the callers test for.
  return true;
}

// A text member: stays null when absent.
bool ReadText(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name, RefString* text,
              BindingErrorState& errors) {
  v8::Local<v8::Value> value;
  if (!ReadMember(isolate, object, name, &value, errors)) return false;
  // Success without touching `text`, which therefore stays null; Construct relies on that to keep
  // the event's own value.
  if (value->IsUndefined()) return true;
  *text = ConvertToRefString(isolate, value, errors);
  return !errors.HadError();
}

// A signed 32-bit member with its presence flag.
bool ReadLong(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name, bool* present,
              int32_t* number, BindingErrorState& errors) {
  v8::Local<v8::Value> value;
  if (!ReadMember(isolate, object, name, &value, errors)) return false;
  // Absent: `present` keeps the false it started with, and `number` is left alone.
  if (value->IsUndefined()) return true;
  *number = ConvertToInt32(isolate, value, kWrapConversion, errors);
  *present = !errors.HadError();
  // The flag doubles as the result: it is true exactly when the conversion recorded no error.
  return *present;
}

// The members in the dictionary's (alphabetical) order.
bool ReadInit(v8::Isolate* isolate, v8::Local<v8::Object> object,
              SecurityPolicyViolationEventInit* init, BindingErrorState& errors) {
  // Each read may run script, so the order of these calls is observable and a new member belongs
  // at its alphabetical place. The first failure ends the sequence, and later members are not
  // read.
  if (!ReadText(isolate, object, "blockedURI", &init->blocked_uri, errors)) return false;
  if (!ReadLong(isolate, object, "columnNumber", &init->has_column_number, &init->column_number,
                errors)) {
    return false;
  }
  if (!ReadText(isolate, object, "disposition", &init->disposition, errors)) return false;
  if (!ReadText(isolate, object, "documentURI", &init->document_uri, errors)) return false;
  if (!ReadText(isolate, object, "effectiveDirective", &init->effective_directive, errors)) {
    return false;
  }
  if (!ReadLong(isolate, object, "lineNumber", &init->has_line_number, &init->line_number,
                errors)) {
    return false;
  }
  if (!ReadText(isolate, object, "originalPolicy", &init->original_policy, errors)) return false;
  if (!ReadText(isolate, object, "referrer", &init->referrer, errors)) return false;
  if (!ReadText(isolate, object, "sample", &init->sample, errors)) return false;
  if (!ReadText(isolate, object, "sourceFile", &init->source_file, errors)) return false;
  // Read by hand because it converts to an unsigned 16-bit value, while ReadLong produces a signed
  // 32-bit one.
  v8::Local<v8::Value> status;
  if (!ReadMember(isolate, object, "statusCode", &status, errors)) return false;
  if (!status->IsUndefined()) {
    init->status_code = ConvertToUnsigned16(isolate, status, kWrapConversion, errors);
    if (errors.HadError()) return false;
    // Set after the error test, so the flag never stands for a failed conversion.
    init->has_status_code = true;
  }
  return ReadText(isolate, object, "violatedDirective", &init->violated_directive, errors);
}

// Reads the type, the common event members and the violation's own members in that order, and
// creates the event once they have succeeded. An early return leaves no event behind, just the
// recorded error.
void ViolationEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "SecurityPolicyViolationEvent", nullptr);
  RefString type;
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  // The event flags are read (and checked) like every event's, then set aside.
  EventInit flags;
  // Filled by ReadEventInit, so the violation members can be read from the same object without
  // converting the argument again.
  v8::Local<v8::Object> dictionary;
  if (!ReadEventInit(isolate, info[1], "SecurityPolicyViolationEventInit", &flags, errors,
                     &dictionary)) {
    return;
  }
  SecurityPolicyViolationEventInit init;
  // An empty handle means there is no dictionary object. ReadInit is skipped, and `init` goes to
  // Construct with null texts and unset flags.
  if (!dictionary.IsEmpty() && !ReadInit(isolate, dictionary, &init, errors)) return;
  SecurityPolicyViolationEvent* event = SecurityPolicyViolationEvent::Construct(type, init);
  info.GetReturnValue().Set(AssociateWrapperWithNative(
      isolate, event, &SecurityPolicyViolationEvent::kWrapperTypeRecord, info.This()));
}

// An unchecked cast, for callbacks installed on this interface; TextGetter and NumberGetter test
// the result for null.
SecurityPolicyViolationEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<SecurityPolicyViolationEvent*>(NativeOfWrapper(info.Holder()));
}

// Script sees an empty string where the event holds a null text, so these attributes always read
// as strings.
void ReturnText(const v8::FunctionCallbackInfo<v8::Value>& info, const RefString& text) {
  if (text.IsNull()) {
    info.GetReturnValue().SetEmptyString();
    return;
  }
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(text)));
}

// The accessor is a template argument, so each attribute gets its own plain function that fits a
// V8 callback, with no lookup at run time.
template <const RefString& (SecurityPolicyViolationEvent::*kRead)() const>
void TextGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (SecurityPolicyViolationEvent* event = HolderEvent(info)) ReturnText(info, (event->*kRead)());
}

// The accessor must return int32_t exactly to match this parameter; one with a narrower return
// type would not compile in the table below.
template <int32_t (SecurityPolicyViolationEvent::*kRead)() const>
void NumberGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (SecurityPolicyViolationEvent* event = HolderEvent(info)) {
    info.GetReturnValue().Set((event->*kRead)());
  }
}

using Event_ = SecurityPolicyViolationEvent;
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
// To add an attribute, give the event a const accessor of one of the two template shapes and add a
// row here. "disposition" goes through Disposition(), which makes the text from the stored code.
const MemberEntry kAccessors[] = {
    {"documentURI", &TextGetter<&Event_::document_uri>, nullptr, nullptr, nullptr, kReader},
    {"referrer", &TextGetter<&Event_::referrer>, nullptr, nullptr, nullptr, kReader},
    {"blockedURI", &TextGetter<&Event_::blocked_uri>, nullptr, nullptr, nullptr, kReader},
    {"violatedDirective", &TextGetter<&Event_::violated_directive>, nullptr, nullptr, nullptr,
     kReader},
    {"effectiveDirective", &TextGetter<&Event_::effective_directive>, nullptr, nullptr, nullptr,
     kReader},
    {"originalPolicy", &TextGetter<&Event_::original_policy>, nullptr, nullptr, nullptr, kReader},
    {"disposition", &TextGetter<&Event_::Disposition>, nullptr, nullptr, nullptr, kReader},
    {"sourceFile", &TextGetter<&Event_::source_file>, nullptr, nullptr, nullptr, kReader},
    {"sample", &TextGetter<&Event_::sample>, nullptr, nullptr, nullptr, kReader},
    {"lineNumber", &NumberGetter<&Event_::line_number>, nullptr, nullptr, nullptr, kReader},
    {"columnNumber", &NumberGetter<&Event_::column_number>, nullptr, nullptr, nullptr, kReader},
    {"statusCode", &NumberGetter<&Event_::status_code>, nullptr, nullptr, nullptr, kReader},
};

// The signature that set-up returns is dropped, since this interface defines no methods that would
// need it.
void InstallViolationEvent(v8::Isolate* isolate, const ScriptWorld& world,
                           v8::Local<v8::FunctionTemplate> t) {
  (void)SetUpEventInterface(isolate, world, t, "SecurityPolicyViolationEvent",
                            EventTemplate(isolate, world), &ViolationEventConstructor, 1,
                            kAccessors, std::size(kAccessors));
}

}  // namespace

const WrapperTypeRecord SecurityPolicyViolationEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &SecurityPolicyViolationEventTemplate,
    nullptr,
    nullptr,
    nullptr,
    "SecurityPolicyViolationEvent",
    kWrapperClassIdOther << 1};

// The flags are fixed here and are not parameters, so an event made this way bubbles, crosses
// shadow boundaries and cannot be cancelled. The time stamp is the moment of creation.
SecurityPolicyViolationEvent::SecurityPolicyViolationEvent(const RefString& type)
    : Event(type, /*bubbles=*/true, /*cancelable=*/false, /*composed=*/true, EventTimeNow()) {}

// Starts from the event's default values and overwrites just what `init` provides. An empty text
// counts as provided, since the test is for null.
SecurityPolicyViolationEvent* SecurityPolicyViolationEvent::Construct(
    const RefString& type, const SecurityPolicyViolationEventInit& init) {
  auto* event = MakeGarbageCollected<SecurityPolicyViolationEvent>(type);
  auto copy = [](const RefString& from, RefString* to) {
    if (!from.IsNull()) *to = from;
  };
  copy(init.document_uri, &event->document_uri_);
  copy(init.referrer, &event->referrer_);
  copy(init.blocked_uri, &event->blocked_uri_);
  copy(init.violated_directive, &event->violated_directive_);
  copy(init.effective_directive, &event->effective_directive_);
  copy(init.original_policy, &event->original_policy_);
  copy(init.source_file, &event->source_file_);
  copy(init.sample, &event->sample_);
  // The match is exact: "report" selects the report code, while "Report" or an unknown word leaves
  // the default disposition in place without an error.
  if (!init.disposition.IsNull() && init.disposition.EqualsCString("report")) {
    event->disposition_ = kViolationReport;
  }
  // The flags tell a given 0 from an absent number, which the value alone could not.
  if (init.has_line_number) event->line_number_ = init.line_number;
  if (init.has_column_number) event->column_number_ = init.column_number;
  if (init.has_status_code) event->status_code_ = init.status_code;
  return event;
}

// Returns a reference, so the text has to outlive the call; the per-thread strings below do.
const RefString& SecurityPolicyViolationEvent::Disposition() const {
  // Made once per thread (the texts are the thread's interned strings) and kept.
  static thread_local const InternedString* const enforce = new InternedString("enforce");
  static thread_local const InternedString* const report = new InternedString("report");
  // A two-way choice: a code other than kViolationEnforce reads as "report", so a third
  // disposition would need its own branch here.
  return disposition_ == kViolationEnforce ? enforce->string() : report->string();
}

v8::Local<v8::FunctionTemplate> SecurityPolicyViolationEventTemplate(v8::Isolate* isolate,
                                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(
      isolate, world, &SecurityPolicyViolationEvent::kWrapperTypeRecord, &InstallViolationEvent);
}

}  // namespace engine
