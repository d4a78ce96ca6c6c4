/*
 * Gives MessageEvent its script interface and its storage for one payload, which may be serialized
 * data, a text, a native object, an array buffer or a script value. Native code builds events
 * through the Create functions, script through the constructor, and both can refill one through
 * the init methods. The payload becomes a script value in Wrap or on the first read, then stays in
 * a private slot of the script object, so a refill from script has to empty that slot. Ports are
 * opaque pointers here, and work on them goes through a hook table that must be set before the
 * first port is handled.
 */
#include "engine/dom/events/message_event.h"

#include <string_view>
#include <utility>

#include "base/check/check.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/array_buffer_object.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/serialization/script_value_serializer.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/events/message_port_hooks.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {
namespace {

// The key of the data a wrapper keeps (one private symbol per engine instance).
v8::Local<v8::Private> DataKey(v8::Isolate* isolate) {
  // ForApi finds a symbol by its name, so DataGetter, Wrap and InitMessageEventMethod all reach
  // the same slot without sharing a handle. Script cannot list or read a private symbol.
  return v8::Private::ForApi(isolate, EngineStringFromText(isolate, "MessageEvent#cachedData"));
}

// The text of a string (UTF-8); the empty text for a null string.
std::string TextOrEmpty(const RefString& text) {
  return text.IsNull() ? std::string() : RefStringToUtf8(text);
}

// The name has to differ from the one in DataKey: with equal names ForApi would return one symbol,
// and a read of `ports` could give back the stored data.
v8::Local<v8::Private> PortsKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, EngineStringFromText(isolate, "MessageEvent#ports"));
}

// The cast itself checks nothing, so the holder must be an object made from this interface's
// template. The result can be null, and callers test it before use.
MessageEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<MessageEvent*>(NativeOfWrapper(info.Holder()));
}

void DataGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> holder = info.Holder();
  // The value is made once per script object, so every read gives the same object.
  bool cached = false;
  v8::Local<v8::Value> value;
  // HasPrivate is asked first because GetPrivate gives undefined for a missing slot, and undefined
  // is also a valid stored value here, for an event without data.
  if (holder->HasPrivate(context, DataKey(isolate)).To(&cached) && cached &&
      holder->GetPrivate(context, DataKey(isolate)).ToLocal(&value)) {
    info.GetReturnValue().Set(value);
    return;
  }
  MessageEvent* event = HolderEvent(info);
  // An event without serialized data reads as undefined.
  value = v8::Undefined(isolate);
  v8::Local<v8::Value> read;
  using Kind = MessageEvent::DataKind;
  // Wrap already stores a text or a buffer, so for those two kinds this chain serves a script
  // object whose slot is still empty. The serialized case is recognised by a non-null data() and
  // not by the kind, since Create leaves the kind at its initial value.
  if (event != nullptr && event->data_kind() == Kind::kText) {
    read = RefStringToEngineString(isolate, RefStringSpan::FromRefString(event->text_data()));
  } else if (event != nullptr &&
             (event->data_kind() == Kind::kObject || event->data_kind() == Kind::kArrayBuffer)) {
    // A null object or buffer reads as null, unlike a missing payload, which reads as undefined.
    WrappableObject* object = event->data_kind() == Kind::kObject
                                  ? event->object_data()
                                  : static_cast<WrappableObject*>(event->array_buffer_data());
    read = object != nullptr ? WrapNative(object, holder, isolate)
                             : v8::Null(isolate).As<v8::Value>();
  } else if (event != nullptr && event->data() != nullptr) {
    // The value's ports are the event's: each reads back as the same object as in `ports`.
    std::vector<WrappableObject*> ports = event->PortObjects();
    read = DeserializeIntoContext(event->data(), isolate, &ports);
  } else if (event != nullptr) {
    // What remains is a value given by script. The reader's own context is passed because the
    // answer depends on its world, and the result is empty when no value was given or it could not
    // be copied.
    read = event->GivenDataFor(ScriptContextState::FromContext(context));
  }
  // An empty handle, as from a failed deserialization, must not replace `value`: undefined stays,
  // and it is stored like any other result, so the next read finds it in the slot instead of
  // trying again.
  if (!read.IsEmpty()) value = read;
  (void)holder->SetPrivate(context, DataKey(isolate), value);
  info.GetReturnValue().Set(value);
}

void OriginGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  MessageEvent* event = HolderEvent(info);
  if (event == nullptr) return;
  info.GetReturnValue().Set(EngineStringFromText(info.GetIsolate(), event->origin().c_str()));
}

void LastEventIdGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  MessageEvent* event = HolderEvent(info);
  if (event == nullptr) return;
  info.GetReturnValue().Set(
      EngineStringFromText(info.GetIsolate(), event->last_event_id().c_str()));
}

// A window source is its global proxy, so a reply posted to it reaches that window.
void SourceGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  MessageEvent* event = HolderEvent(info);
  v8::Local<v8::Value> source = EventTargetToScript(event != nullptr ? event->source() : nullptr,
                                                    info.Holder(), info.GetIsolate());
  // An empty handle means there is no script value to hand out. Setting nothing leaves the result
  // undefined.
  if (!source.IsEmpty()) info.GetReturnValue().Set(source);
}

// A frozen array of the ports' wrappers, made once per script object.
void PortsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> holder = info.Holder();
  bool cached = false;
  v8::Local<v8::Value> value;
  if (holder->HasPrivate(context, PortsKey(isolate)).To(&cached) && cached &&
      holder->GetPrivate(context, PortsKey(isolate)).ToLocal(&value)) {
    info.GetReturnValue().Set(value);
    return;
  }
  MessageEvent* event = HolderEvent(info);
  if (event == nullptr) return;
  std::vector<WrappableObject*> ports = event->PortObjects();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(ports.size()));
  for (uint32_t i = 0; i < ports.size(); ++i) {
    v8::Local<v8::Value> port = WrapNative(ports[i], holder, isolate);
    // A port that cannot be wrapped or added ends the read before anything is stored. This read
    // gives undefined, and the next one builds the array anew.
    if (port.IsEmpty() || !array->Set(context, i, port).FromMaybe(false)) return;
  }
  // Freezing has to wait until the loop is done, since a frozen array accepts no new elements. The
  // array is stored only once frozen, so later reads get the same unchangeable object.
  array->SetIntegrityLevel(context, v8::IntegrityLevel::kFrozen).Check();
  KILN_CHECK(holder->SetPrivate(context, PortsKey(isolate), array).FromMaybe(false),
             "a message event's ports cannot be kept on its script object");
  info.GetReturnValue().Set(array);
}

// initMessageEvent(type, bubbles, cancelable, data, origin, lastEventId, source, ports): each
// argument is converted in order and a failed conversion changes nothing; during dispatch the
// event stays as it is.
void InitMessageEventMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  BindingErrorState errors(isolate, kOperationContext, "MessageEvent", "initMessageEvent");
  MessageEvent* event = HolderEvent(info);
  if (event == nullptr) return;
  // Only the type is required. V8 reads arguments past the given count as undefined, so
  // initMessageEvent("x") gives both flags false, data undefined, empty origin and last event id,
  // a null source and no ports.
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  RefString type = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  bool bubbles = info[1]->BooleanValue(isolate);
  bool cancelable = info[2]->BooleanValue(isolate);
  v8::Local<v8::Value> data = info[3];
  RefString texts[2];
  for (int i = 0; i < 2; ++i) {
    if (info[4 + i]->IsUndefined()) continue;
    texts[i] = ConvertToRefString(isolate, info[4 + i], errors);
    if (errors.HadError()) return;
  }
  EventTarget* source = nullptr;
  // The instance test makes the cast below valid. A value that is not an event target leaves the
  // source null and raises no error.
  if (info[6]->IsObject() &&
      EngineInstanceData::From(isolate)->HasInstance(&EventTarget::kWrapperTypeRecord, info[6])) {
    source = static_cast<EventTarget*>(NativeOfWrapper(info[6].As<v8::Object>()));
  }
  std::vector<MessagePort*> ports;
  // Null and undefined both mean no ports. The 8 is the argument's position counted from one, for
  // info[7].
  if (!info[7]->IsNullOrUndefined() &&
      !ReadMessagePortSequence(isolate, info[7], 8, errors, &ports)) {
    return;
  }
  // The test comes after the conversions, so a bad argument still throws during dispatch.
  // Converting can also run script, such as a toString method, so the state is read only when
  // nothing but the update is left.
  if (event->IsBeingDispatched()) return;
  event->InitEvent(type, bubbles, cancelable);
  event->InitMessage(ScriptContextState::FromContext(context), data, TextOrEmpty(texts[0]),
                     TextOrEmpty(texts[1]), source, std::move(ports));
  // Values read before belong to the old message.
  v8::Local<v8::Object> holder = info.Holder();
  (void)holder->DeletePrivate(context, DataKey(isolate));
  (void)holder->DeletePrivate(context, PortsKey(isolate));
}

// The source a script-made event keeps: a window or a message port; anything else is null.
EventTarget* MessageSourceOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (!value->IsObject() ||
      !EngineInstanceData::From(isolate)->HasInstance(&EventTarget::kWrapperTypeRecord, value)) {
    return nullptr;
  }
  // HasInstance has just shown that the object wraps an EventTarget, which this cast relies on;
  // the order of the two must stay.
  auto* target = static_cast<EventTarget*>(NativeOfWrapper(value.As<v8::Object>()));
  if (target == nullptr) return nullptr;
  // A port is told by its interface name. The string_view makes this a comparison of characters,
  // where two plain char pointers would compare addresses.
  bool kept = target->IsWindow() || std::string_view(target->InterfaceName()) == "MessagePort";
  return kept ? target : nullptr;
}

// new MessageEvent(type, {data, origin, lastEventId, source, ports} and the event members): the
// data is the script value as given.
void MessageEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  BindingErrorState errors(isolate, kConstructorContext, "MessageEvent", nullptr);
  RefString type;
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  EventInit init;
  v8::Local<v8::Object> dictionary;
  if (!ReadEventInit(isolate, info[1], "MessageEventInit", &init, errors, &dictionary)) return;
  // The members in the dictionary's order: data, lastEventId, origin, ports, source.
  v8::Local<v8::Value> members[5];
  // The order is visible to script, because each Get may run a getter. The indexes below depend on
  // it: 0 is data, 1 lastEventId, 2 origin, 3 ports and 4 source, so a change here means changing
  // them all.
  const char* const kNames[] = {"data", "lastEventId", "origin", "ports", "source"};
  // All five members are read before any is converted. Without a dictionary the loop does not run
  // and the handles stay empty, which the code below takes as absent. A getter that throws ends
  // the construction with its own exception.
  for (int i = 0; i < 5 && !dictionary.IsEmpty(); ++i) {
    v8::TryCatch try_catch(isolate);
    if (!dictionary->Get(context, EngineStringFromText(isolate, kNames[i])).ToLocal(&members[i])) {
      errors.RethrowValue(try_catch.Exception());
      return;
    }
  }
  RefString texts[2];
  for (int i = 0; i < 2; ++i) {
    if (members[1 + i].IsEmpty() || members[1 + i]->IsUndefined()) continue;
    texts[i] = ConvertToRefString(isolate, members[1 + i], errors);
    if (errors.HadError()) return;
  }
  std::vector<MessagePort*> ports;
  // Undefined counts as absent, but null is passed on to the sequence reader, while
  // initMessageEvent takes null as no ports. The 2 is the dictionary's position among the
  // constructor's arguments.
  if (!members[3].IsEmpty() && !members[3]->IsUndefined() &&
      !ReadMessagePortSequence(isolate, members[3], 2, errors, &ports)) {
    return;
  }
  // A source of another kind is left out.
  EventTarget* source = members[4].IsEmpty() ? nullptr : MessageSourceOf(isolate, members[4]);
  // The event is allocated only after every read and conversion has succeeded, so the error
  // returns above leave no half-filled event behind.
  auto* event = MakeGarbageCollected<MessageEvent>(type, init.bubbles, init.cancelable,
                                                   init.composed, EventTimeNow());
  v8::Local<v8::Value> data = members[0].IsEmpty() ? v8::Null(isolate).As<v8::Value>() : members[0];
  // An explicit undefined ends up as null, the same as a missing member. In initMessageEvent
  // undefined stays undefined.
  if (data->IsUndefined()) data = v8::Null(isolate);
  // The texts are crossed here: texts[0] came from members[1], lastEventId, and texts[1] from
  // members[2], origin, while InitMessage takes the origin first. With {origin: "a", lastEventId:
  // "7"}, texts holds "7" then "a", and the event gets origin "a" and id "7".
  event->InitMessage(ScriptContextState::FromContext(context), data, TextOrEmpty(texts[1]),
                     TextOrEmpty(texts[0]), source, std::move(ports));
  // The event is tied to info.This(), the object that `new` is creating, so the caller's object is
  // itself the wrapper. Its data slot is filled by the first read in DataGetter.
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, event, &MessageEvent::kWrapperTypeRecord, info.This()));
}

// The same getters serve the main world and the others, so a getter whose result depends on the
// world has to tell them apart itself, as DataGetter does through GivenDataFor.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"data", &DataGetter, nullptr, nullptr, nullptr, kReader},
    {"origin", &OriginGetter, nullptr, nullptr, nullptr, kReader},
    {"lastEventId", &LastEventIdGetter, nullptr, nullptr, nullptr, kReader},
    {"source", &SourceGetter, nullptr, nullptr, nullptr, kReader},
    {"ports", &PortsGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kMethods[] = {
    {"initMessageEvent", &InitMessageEventMethod, 1,
     kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds},
};

void InstallMessageEvent(v8::Isolate* isolate, const ScriptWorld& world,
                         v8::Local<v8::FunctionTemplate> t) {
  // The accessors are installed by this call, with the Event template passed along for the
  // interface. It must come first because the methods below need the signature it returns.
  v8::Local<v8::Signature> signature =
      SetUpEventInterface(isolate, world, t, "MessageEvent", EventTemplate(isolate, world),
                          &MessageEventConstructor, 1, kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

}  // namespace

const WrapperTypeRecord MessageEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &MessageEventTemplate,    nullptr, nullptr, nullptr,
    "MessageEvent",         kWrapperClassIdOther << 1};

// Every collected object the event points to has to be visited here, or it could be freed while
// the event still uses it. A new member of that sort needs a line of its own. The ports go through
// TraceDeclaredMember one by one, as they sit in a plain vector.
void MessageEvent::Trace(GcTracer* tracer) const {
  tracer->TraceMember(object_data_);
  tracer->TraceMember(array_buffer_data_);
  tracer->TraceMember(source_);
  for (MessagePort* port : ports_) TraceDeclaredMember(tracer, port);
  given_data_.Trace(tracer);
}

// Stores a value given by script, for both the constructor and initMessageEvent. It makes no
// dispatch test and sets neither type nor flags, so the caller has to do both. The state must not
// be null, as its isolate is used for the handle.
void MessageEvent::InitMessage(ScriptContextState* state, v8::Local<v8::Value> data,
                               std::string origin, std::string last_event_id, EventTarget* source,
                               std::vector<MessagePort*> ports) {
  ClearData();
  data_kind_ = DataKind::kScriptValue;
  extra_text_ = InternedString("").string();
  // The giver's state is kept beside the value so that GivenDataFor can tell whether a reader is
  // in the same world and can make copies in the giver's context.
  giver_state_ = PlainRefPointer<ScriptContextState>(state);
  given_data_.Set(state->isolate(), data);
  origin_ = std::move(origin);
  last_event_id_ = std::move(last_event_id);
  source_ = source;
  ports_ = std::move(ports);
}

// Drops the payload of every kind, so that a refill does not keep the old one alive. The kind,
// origin, source and ports are left alone, and the callers set them right after.
void MessageEvent::ClearData() {
  data_ = PlainRefPointer<ClonedValueData>();
  text_data_ = RefString();
  object_data_ = nullptr;
  array_buffer_data_ = nullptr;
  giver_state_ = PlainRefPointer<ScriptContextState>();
  given_data_.Set(nullptr, v8::Local<v8::Value>());
}

// Refills the event with serialized data, and does nothing while the event is being dispatched.
// ClearData has to run before the new payload is stored, since it resets data_ as well.
void MessageEvent::InitMessageEvent(const RefString& type, bool bubbles, bool cancelable,
                                    PlainRefPointer<ClonedValueData> data, std::string origin,
                                    std::string last_event_id, EventTarget* source,
                                    std::vector<MessagePort*> ports) {
  if (IsBeingDispatched()) return;
  InitEvent(type, bubbles, cancelable);
  ClearData();
  data_kind_ = DataKind::kSerialized;
  data_ = std::move(data);
  // The pointer is taken from data_ because the parameter has been moved from by now.
  ReportDataMemory(data_.get());
  origin_ = std::move(origin);
  last_event_id_ = std::move(last_event_id);
  source_ = source;
  ports_ = std::move(ports);
  extra_text_ = InternedString("").string();
}

// The same steps for a text payload. The text goes into text_data_ and data_ stays null, so the
// kind must be kText for DataGetter and Wrap to find it.
void MessageEvent::InitMessageEvent(const RefString& type, bool bubbles, bool cancelable,
                                    RefString data, std::string origin, std::string last_event_id,
                                    EventTarget* source, std::vector<MessagePort*> ports) {
  if (IsBeingDispatched()) return;
  InitEvent(type, bubbles, cancelable);
  ClearData();
  data_kind_ = DataKind::kText;
  text_data_ = std::move(data);
  origin_ = std::move(origin);
  last_event_id_ = std::move(last_event_id);
  source_ = source;
  ports_ = std::move(ports);
  extra_text_ = InternedString("").string();
}

// Turns the channels kept by Create into ports, replacing whatever ports_ held. It has to run
// before script reads `ports` or serialized `data`: PortsGetter would otherwise keep an empty
// frozen array on the script object, and the data would be deserialized without its ports.
void MessageEvent::EntanglePorts(ExecutionContext* context) {
  runtime_base::MessageChannelEndpointVector channels = std::move(channels_);
  // A moved-from container has no promised content, so it is emptied explicitly. A second call
  // then passes no channels, and ports_ becomes whatever the hook returns for none.
  channels_.clear();
  ports_ = GetMessagePortHooks().entangle_channels(context, std::move(channels));
}

// Creates the script object first, then fills its data slot for texts and buffers, so DataGetter
// finds the value in its first test. The other kinds are left for the first read. The buffer's
// wrapper needs the event's wrapper as its creation context, which fixes the order.
v8::Local<v8::Object> MessageEvent::Wrap(v8::Isolate* isolate,
                                         v8::Local<v8::Object> creation_context) {
  v8::Local<v8::Object> wrapper = Event::Wrap(isolate, creation_context);
  if (wrapper.IsEmpty()) return wrapper;
  // A text is converted once and a buffer wrapped once: every read of the data gives them.
  v8::Local<v8::Value> cached;
  if (data_kind_ == DataKind::kText) {
    cached = RefStringToEngineString(isolate, RefStringSpan::FromRefString(text_data_));
  } else if (data_kind_ == DataKind::kArrayBuffer) {
    cached = array_buffer_data_ != nullptr
                 ? WrapNative(array_buffer_data_, wrapper, isolate)
                 : v8::Null(isolate).As<v8::Value>();
  }
  if (!cached.IsEmpty()) {
    v8::Local<v8::Context> context;
    // The slot is written in the wrapper's own creation context, not in whichever context is
    // current. If there is none, the slot stays empty and DataGetter makes the value.
    if (wrapper->GetCreationContext().ToLocal(&context)) {
      (void)wrapper->SetPrivate(context, DataKey(isolate), cached);
    }
  }
  return wrapper;
}

// Returns the script's value as the reader may see it: the very same object in the giver's world,
// a fresh copy in another. An empty handle means no value was given, the giver's context is gone
// or the copy failed, and DataGetter turns it into undefined.
v8::Local<v8::Value> MessageEvent::GivenDataFor(ScriptContextState* reader) const {
  if (!giver_state_) return {};
  v8::Isolate* isolate = reader->isolate();
  if (&giver_state_->world() == &reader->world()) return given_data_.Get(isolate);
  // Another world reads a structured copy, made in the giver's context.
  v8::Local<v8::Context> giver = giver_state_->GetContext();
  if (giver.IsEmpty()) return {};
  PlainRefPointer<ClonedValueData> copy;
  {
    v8::Context::Scope enter(giver);
    copy = SerializeSwallowingErrors(isolate, given_data_.Get(isolate));
  }
  // A value that cannot be cloned gives no copy. With a function as data, for example, the giver's
  // world reads the function and another world reads undefined.
  if (!copy) return {};
  return DeserializeIntoContext(copy.get(), isolate);
}

namespace {

// The base for all the Create functions: type "message", with bubbles, cancelable and composed
// false, stamped with the current time. The payload is left for the caller to set.
MessageEvent* NewMessageEvent() {
  return MakeGarbageCollected<MessageEvent>(InternedString("message").string(), false, false,
                                            false, EventTimeNow());
}

}  // namespace

// The clone's memory counts against the engine instance of the thread once it is the event's.
void MessageEvent::ReportDataMemory(ClonedValueData* data) {
  if (data == nullptr) return;
  // Note: not the engine's own current-instance lookup, which reads garbage on a thread before the
  // engine was initialised (message ports work without a script engine).
  if (v8::Isolate* isolate = runtime_base::CurrentScriptIsolateIfAny()) {
    data->RegisterExternalMemory(isolate);
  }
}

MessageEvent* MessageEvent::Create(PlainRefPointer<ClonedValueData> data, std::string origin,
                                   std::vector<MessagePort*> ports, EventTarget* source) {
  MessageEvent* event = NewMessageEvent();
  event->data_ = std::move(data);
  ReportDataMemory(event->data_.get());
  event->origin_ = std::move(origin);
  event->ports_ = std::move(ports);
  event->source_ = source;
  return event;
}

// Builds on the shorter overload with no ports and keeps the raw channels instead. Until
// EntanglePorts runs, PortObjects gives an empty list for this event.
MessageEvent* MessageEvent::Create(PlainRefPointer<ClonedValueData> data, std::string origin,
                                   std::string last_event_id, EventTarget* source,
                                   runtime_base::MessageChannelEndpointVector channels,
                                   RefString extra_text) {
  MessageEvent* event = Create(std::move(data), std::move(origin), {}, source);
  event->last_event_id_ = std::move(last_event_id);
  event->channels_ = std::move(channels);
  event->extra_text_ = std::move(extra_text);
  return event;
}

MessageEvent* MessageEvent::CreateWithText(RefString text, std::string origin) {
  MessageEvent* event = NewMessageEvent();
  event->data_kind_ = DataKind::kText;
  event->text_data_ = std::move(text);
  event->origin_ = std::move(origin);
  return event;
}

// The event holds the object by a pointer that Trace visits, so it lives at least as long as the
// event. DataGetter wraps it on the first read.
MessageEvent* MessageEvent::CreateWithObject(WrappableObject* object, std::string origin) {
  MessageEvent* event = NewMessageEvent();
  event->data_kind_ = DataKind::kObject;
  event->object_data_ = object;
  event->origin_ = std::move(origin);
  return event;
}

MessageEvent* MessageEvent::CreateWithArrayBuffer(ArrayBufferObject* buffer, std::string origin) {
  MessageEvent* event = NewMessageEvent();
  event->data_kind_ = DataKind::kArrayBuffer;
  event->array_buffer_data_ = buffer;
  event->origin_ = std::move(origin);
  return event;
}

v8::Local<v8::FunctionTemplate> MessageEventTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &MessageEvent::kWrapperTypeRecord,
                                       &InstallMessageEvent);
}

namespace {

// Constant initialisation gives the table its empty state before any dynamic initialiser runs, so
// a table set during start-up is not overwritten later.
constinit MessagePortHooks g_message_port_hooks;

}  // namespace

const MessagePortHooks& GetMessagePortHooks() {
  // Only port_object is tested, and it stands for the whole table: whoever sets the hooks has to
  // fill in the others too, as EntanglePorts and ReadMessagePortSequence call them without a test.
  KILN_CHECK(g_message_port_hooks.port_object != nullptr,
             "the workers folder has not filled in the message ports' hooks");
  return g_message_port_hooks;
}

// Copies the whole table, so the caller's struct need not outlive the call, and a later call
// replaces all the hooks at once.
void SetMessagePortHooks(const MessagePortHooks& hooks) { g_message_port_hooks = hooks; }

std::vector<WrappableObject*> MessageEvent::PortObjects() const {
  std::vector<WrappableObject*> objects;
  // Returning before the hooks are fetched lets events without ports be read even when no hooks
  // are set; GetMessagePortHooks would stop the process there.
  if (ports_.empty()) return objects;
  const MessagePortHooks& hooks = GetMessagePortHooks();
  objects.reserve(ports_.size());
  // The order of ports_ is kept, because the list is also handed to the deserializer, which has to
  // match the data's ports with these objects.
  for (MessagePort* port : ports_) objects.push_back(hooks.port_object(port));
  return objects;
}

// Appends to nothing itself but hands the work to the hook. Both callers return at once on false
// without throwing, so the hook has to report the failure through `errors`.
bool ReadMessagePortSequence(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             int32_t argument_index, BindingErrorState& errors,
                             std::vector<MessagePort*>* ports) {
  return GetMessagePortHooks().read_port_sequence(isolate, value, argument_index, errors, ports);
}

}  // namespace engine
