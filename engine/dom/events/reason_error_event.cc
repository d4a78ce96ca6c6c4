/*
 * Turns a numeric failure kind, or a script's init dictionary, into an event with four read-only
 * members. Engine code goes through Create, which looks the kind's word up in a per-thread table;
 * scripts go through ReasonErrorEventConstructor, which reads the dictionary first and allocates
 * the event last. Both end in the same C++ constructor. The getters fetch the native event back
 * from the holder and convert its fields. The wrapper record and the template function refer to
 * each other, and the template is filled in by InstallReasonErrorEvent.
 */
#include "engine/dom/events/reason_error_event.h"

#include <v8.h>

#include <array>
#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/engine_dictionary.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

namespace {

constexpr char kInterface[] = "ReasonErrorEvent";

// Indexed by the kind's number, so the order has to match ErrorReasonKind: kErrorReasonNotFound is
// 3 and picks "not-found". A kind added without a word here would leave a null pointer at the end
// of the table.
constexpr const char* kReasonWords[kErrorReasonKindCount] = {
    "network", "timeout", "aborted", "not-found", "forbidden", "unsupported", "decode", "security",
};

// Makes a new text on each call, so nothing is shared between threads.
RefString EmptyText() {
  RefString text;
  MakeRefString(&text, "");
  return text;
}

}  // namespace

RefString ErrorReasonWord(int32_t kind) {
  // Made all at once on each thread's first use: a text and its count belong to the thread that
  // made them, and a copy handed out adds to that count.
  static thread_local const std::array<RefString, kErrorReasonKindCount> words = [] {
    std::array<RefString, kErrorReasonKindCount> table;
    for (int32_t i = 0; i < kErrorReasonKindCount; ++i) MakeRefString(&table[i], kReasonWords[i]);
    return table;
  }();
  // The array's own indexing does not check its range, so this test has to come first: 0 to 7
  // pass, while -1 and 8 both give the empty text.
  if (kind < 0 || kind >= kErrorReasonKindCount) return EmptyText();
  return words[kind];
}

// Takes the reason as text, not as a kind, because scripts may pass a word outside the table.
ReasonErrorEvent::ReasonErrorEvent(const RefString& type, bool bubbles, bool cancelable,
                                   bool composed, int64_t time_stamp, const RefString& reason,
                                   const RefString& url, int32_t status, const RefString& message)
    : Event(type, bubbles, cancelable, composed, time_stamp),
      reason_(reason),
      url_(url),
      status_(status),
      message_(message) {}

ReasonErrorEvent* ReasonErrorEvent::Create(int32_t kind, const RefString& url, int32_t status,
                                           const RefString& message) {
  RefString type;
  MakeRefString(&type, "error");
  // The three false values are bubbles, cancelable and composed, in that order. Only the word is
  // kept in the event; the kind's number is not.
  return MakeGarbageCollected<ReasonErrorEvent>(type, false, false, false, EventTimeNow(),
                                                ErrorReasonWord(kind), url, status, message);
}

namespace {

// The cast is not checked at run time, so this may be used only by accessors whose holder wraps a
// ReasonErrorEvent.
ReasonErrorEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<ReasonErrorEvent*>(NativeOfWrapper(info.Holder()));
}

void ReturnText(const v8::FunctionCallbackInfo<v8::Value>& info, const RefString& text) {
  // A null text, which engine callers may hand to Create, reads as an empty string in script, not
  // as null or undefined.
  if (text.IsNull()) {
    info.GetReturnValue().SetEmptyString();
    return;
  }
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(text)));
}

void ReasonGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnText(info, HolderEvent(info)->reason());
}
void UrlGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnText(info, HolderEvent(info)->url());
}
void StatusGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderEvent(info)->status());
}
void MessageGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnText(info, HolderEvent(info)->message());
}

// Reads member `name` of the init dictionary: false when reading or converting it threw; an
// absent (undefined) member leaves `*value` empty.
bool ReadDefinedMember(v8::Isolate* isolate, v8::Local<v8::Object> dictionary, const char* name,
                       v8::Local<v8::Value>* value, BindingErrorState& errors) {
  if (!ReadOptionsMember(isolate, dictionary, name, value, errors)) return false;
  // Lets callers test IsEmpty alone for "not given". A null member is not undefined, so it stays
  // and goes on to conversion.
  if ((*value)->IsUndefined()) *value = {};
  return true;
}

bool ReadTextMember(v8::Isolate* isolate, v8::Local<v8::Object> dictionary, const char* name,
                    RefString* text, BindingErrorState& errors) {
  v8::Local<v8::Value> value;
  if (!ReadDefinedMember(isolate, dictionary, name, &value, errors)) return false;
  // An absent member is a success that leaves the caller's default in `*text`.
  if (value.IsEmpty()) return true;
  *text = ConvertToRefString(isolate, value, errors);
  // The converted text is stored before the error is looked at, so after false `*text` must not be
  // used.
  return !errors.HadError();
}

void ReasonErrorEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, kInterface, nullptr);
  RefString type;
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  EventInit init;
  v8::Local<v8::Object> dictionary;
  // `dictionary` can stay empty on success; the defaults below then stand.
  if (!ReadEventInit(isolate, info[1], "ReasonErrorEventInit", &init, errors, &dictionary)) return;
  // The members in dictionary order; the status only when present.
  RefString reason = EmptyText();
  RefString url = EmptyText();
  RefString message = EmptyText();
  int32_t status = 0;
  if (!dictionary.IsEmpty()) {
    // The order is alphabetical (message, reason, status, url), after the base event members, as
    // Web IDL reads dictionaries. Scripts can observe it through getters on the dictionary, so a
    // new member has to go in its alphabetical place.
    if (!ReadTextMember(isolate, dictionary, "message", &message, errors)) return;
    if (!ReadTextMember(isolate, dictionary, "reason", &reason, errors)) return;
    v8::Local<v8::Value> status_value;
    if (!ReadDefinedMember(isolate, dictionary, "status", &status_value, errors)) return;
    if (!status_value.IsEmpty()) {
      status = ConvertToInt32(isolate, status_value, kWrapConversion, errors);
      // The number returned cannot show failure, since 0 is a valid status; the error state is the
      // only sign.
      if (errors.HadError()) return;
    }
    if (!ReadTextMember(isolate, dictionary, "url", &url, errors)) return;
  }
  // Allocated only once every read has succeeded, so a throwing getter leaves no event behind, and
  // the time stamp is taken after the dictionary's getters ran.
  auto* event =
      MakeGarbageCollected<ReasonErrorEvent>(type, init.bubbles, init.cancelable, init.composed,
                                             EventTimeNow(), reason, url, status, message);
  // The object that `new` created becomes the event's wrapper.
  info.GetReturnValue().Set(AssociateWrapperWithNative(
      isolate, event, &ReasonErrorEvent::kWrapperTypeRecord, info.This()));
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
// Each row fills just the getter slot. The number of rows is taken with std::size, so adding a row
// needs no count changed elsewhere.
const MemberEntry kAccessors[] = {
    {"reason", &ReasonGetter, nullptr, nullptr, nullptr, kReader},
    {"url", &UrlGetter, nullptr, nullptr, nullptr, kReader},
    {"status", &StatusGetter, nullptr, nullptr, nullptr, kReader},
    {"message", &MessageGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallReasonErrorEvent(v8::Isolate* isolate, const ScriptWorld& world,
                             v8::Local<v8::FunctionTemplate> t) {
  SetUpEventInterface(isolate, world, t, kInterface, EventTemplate(isolate, world),
                      &ReasonErrorEventConstructor, 1, kAccessors, std::size(kAccessors));
}

}  // namespace

const WrapperTypeRecord ReasonErrorEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &ReasonErrorEventTemplate, nullptr, nullptr, nullptr, kInterface,
    kWrapperClassIdOther << 1};

v8::Local<v8::FunctionTemplate> ReasonErrorEventTemplate(v8::Isolate* isolate,
                                                         const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &ReasonErrorEvent::kWrapperTypeRecord,
                                       &InstallReasonErrorEvent);
}

}  // namespace engine
