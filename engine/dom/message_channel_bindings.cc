// The script interfaces of channel messaging: MessageChannel (its constructor and the two port
// readers) and MessagePort (postMessage, start, close and onmessage, an EventTarget).

#include <v8.h>

#include "base/check/check.h"
#include "engine/bindings/binding_error_state.h"
#include "engine/bindings/engine_instance_data.h"
#include "engine/bindings/interface_template.h"
#include "engine/bindings/private_script_property.h"
#include "engine/bindings/script_context_owner.h"
#include "engine/bindings/script_context_state.h"
#include "engine/bindings/script_event_listener.h"
#include "engine/bindings/script_value_serializer.h"
#include "engine/dom/message_channel.h"
#include "engine/dom/message_port.h"

namespace engine {
namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The private keys under which a channel's script object keeps its ports' wrappers.
constexpr const char* kPortKeyNames[2] = {"MessageChannel#port1", "MessageChannel#port2"};

template <typename T, typename Info>
T* Holder(const Info& info) {
  // The caller names the native type and nothing here verifies it. A callback must therefore only
  // be listed in the table of the interface whose type it asks for, with the signature tying the
  // members to their template.
  return static_cast<T*>(NativeOfWrapper(info.Holder()));
}

// --- MessageChannel ---

void ConstructChannel(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "MessageChannel", nullptr);
  // A call that may not go on as a construction ends here, before any channel exists;
  // MessageChannel() without new is one, and script gets a TypeError.
  if (!BeginScriptConstructor(info, errors)) return;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  MessageChannel* channel = MessageChannel::Create(ResolveScriptContextOwner(context));
  v8::Local<v8::Object> holder = info.This();
  MessagePort* ports[2] = {channel->port1(), channel->port2()};
  // Both ports are wrapped at once and their wrappers stored on the channel's script object. That
  // keeps a wrapper, with whatever script has put on it, alive as long as the channel's object is,
  // and lets port1 answer the same object on each read.
  for (int i = 0; i < 2; ++i) {
    v8::Local<v8::Value> wrapper = WrapNative(ports[i], context->Global(), isolate);
    KILN_CHECK(!wrapper.IsEmpty(), "a message port without a wrapper");
    // SetPrivate answers an empty Maybe when it throws. FromMaybe(false) counts that as a failure
    // too, so the check covers both outcomes.
    KILN_CHECK(
        holder
            ->SetPrivate(context, CreateRegisteredPrivateSymbol(isolate, kPortKeyNames[i]), wrapper)
            .FromMaybe(false),
        "a channel could not keep its port");
  }
  // The object V8 made for the new expression becomes the channel's wrapper. Holder reads the
  // native back from it, which is what the check below confirms.
  v8::Local<v8::Object> bound =
      AssociateWrapperWithNative(isolate, channel, &MessageChannel::kWrapperTypeRecord, holder);
  KILN_CHECK(NativeOfWrapper(bound) == channel, "a channel's object names another native");
  info.GetReturnValue().Set(bound);
}

// One function is generated for each port because the accessor table takes plain function
// addresses; index 0 is port1 and index 1 is port2, in the order of kPortKeyNames.
template <int kIndex>
void PortGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // The port's wrapper in the constructing world is the one the channel keeps.
  v8::Local<v8::Value> kept =
      PrivatePropertyKey(CreateRegisteredPrivateSymbol(isolate, kPortKeyNames[kIndex]), isolate)
          .GetFrom(info.Holder());
  if (!kept.IsEmpty()) {
    info.GetReturnValue().Set(kept);
    return;
  }
  // Reached when this object keeps no wrapper, as with an object that did not go through
  // ConstructChannel. The port is then taken from the native channel and wrapped for the holder.
  MessageChannel* channel = Holder<MessageChannel>(info);
  MessagePort* port = kIndex == 0 ? channel->port1() : channel->port2();
  v8::Local<v8::Value> wrapper = WrapNative(port, info.Holder(), isolate);
  // When wrapping fails the return value is left unset.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

const MemberEntry kChannelAccessors[] = {
    {"port1", &PortGetter<0>, nullptr, nullptr, nullptr, kReader},
    {"port2", &PortGetter<1>, nullptr, nullptr, nullptr, kReader},
};

void InstallChannel(v8::Isolate* isolate, const ScriptWorld& world,
                    v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "MessageChannel", {}, 2);
  // This is what makes the interface constructible from script.
  t->SetCallHandler(&ConstructChannel);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kChannelAccessors, std::size(kChannelAccessors));
}

v8::Local<v8::FunctionTemplate> ChannelTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &MessageChannel::kWrapperTypeRecord,
                                       &InstallChannel);
}

// --- MessagePort ---

void PostMessageMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "MessagePort", "postMessage");
  if (info.Length() < 1) {
    // The count given is a literal 0 because a length below 1 can be nothing else.
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  // The value is serialised during the call, so changes the sender makes to it afterwards do not
  // reach the receiver. A value that cannot be cloned, such as a function, gives a null result and
  // a DataCloneError in the sender's own call, and nothing is posted.
  PlainCountedPtr<ClonedValueData> data = SerializeScriptValue(
      ScriptContextState::FromContext(isolate->GetCurrentContext()), info[0], nullptr, errors);
  if (!data) return;
  // The port takes over the reference to the serialised data; the local pointer is not used after
  // the move.
  Holder<MessagePort>(info)->PostMessage(std::move(data));
}

void StartMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Messages that arrive before this are held by the port and delivered once it has started.
  Holder<MessagePort>(info)->Start();
}

void CloseMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Holder<MessagePort>(info)->Close();
}

void OnMessageGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  EventListener* listener =
      Holder<MessagePort>(info)->FindAttributeListener(InternedString(MessagePortEventType()));
  v8::Local<v8::Object> object;
  // The downcast below depends on this test: a listener that is not an attribute listener need not
  // be a ScriptEventListener.
  if (listener != nullptr && listener->IsAttributeListener()) {
    object = static_cast<ScriptEventListener*>(listener)->GetListenerObject();
  }
  // Covers both a port without a handler and a listener whose function is no longer there; script
  // reads null in either case.
  if (object.IsEmpty()) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(object);
}

// Setting a handler starts the port, as start() does.
void OnMessageSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (info.Length() < 1) return;
  MessagePort* port = Holder<MessagePort>(info);
  // Anything but a function, such as null or 5, becomes a null listener and raises no error.
  ScriptEventListener* listener =
      info[0]->IsFunction() ? GetScriptEventListener(info.GetIsolate()->GetCurrentContext(),
                                                     info[0], true, kFindOrCreateListener)
                            : nullptr;
  (void)port->SetAttributeListener(InternedString(MessagePortEventType()), listener);
  // The handler is in place before the port starts, so messages held until now find it. Assigning
  // null neither starts the port nor stops one that is already running.
  if (listener != nullptr) port->Start();
}

const MemberEntry kPortAccessors[] = {
    {"onmessage", &OnMessageGetter, &OnMessageSetter, nullptr, nullptr, kReader},
};
// The numbers are the arguments each method needs; postMessage checks for its one itself.
const MethodEntry kPortMethods[] = {
    {"postMessage", &PostMessageMethod, 1, kMethod},
    {"start", &StartMethod, 0, kMethod},
    {"close", &CloseMethod, 0, kMethod},
};

void InstallPort(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  // Naming EventTarget's template as the parent gives ports addEventListener and dispatchEvent and
  // makes instanceof EventTarget hold. The parent is taken for the same world as the port's
  // template. No call handler is set, unlike for MessageChannel, so new MessagePort() is a
  // TypeError.
  SetUpInterfaceTemplate(isolate, t, "MessagePort", EventTargetTemplate(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kPortAccessors, std::size(kPortAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kPortMethods, std::size(kPortMethods));
}

v8::Local<v8::FunctionTemplate> PortTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &MessagePort::kWrapperTypeRecord,
                                       &InstallPort);
}

}  // namespace

// ConstructChannel binds new objects with this same record, so the record on an object and the
// template it was made from belong together.
const WrapperTypeRecord MessageChannel::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &ChannelTemplate,         nullptr, nullptr, nullptr,
    "MessageChannel",       kWrapperClassIdOther << 1};
const WrapperTypeRecord MessagePort::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &PortTemplate, nullptr, nullptr, nullptr, "MessagePort",
    kWrapperClassIdOther << 1};

}  // namespace engine
