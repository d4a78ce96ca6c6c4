// The script interfaces of channel messaging: MessageChannel (its constructor and the two port
// readers) and MessagePort (postMessage, start, close and onmessage, an EventTarget); and the
// form of a transferred port inside a serialised value.

#include <v8.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/check/check.h"
#include "engine/bindings/callbacks/hidden_references.h"
#include "engine/bindings/callbacks/script_event_listener.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_sequence_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/private_script_property.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/serialization/host_object_serialization.h"
#include "engine/bindings/serialization/script_value_serializer.h"
#include "engine/dom/script_interfaces/event_handler_property.h"
#include "engine/dom/script_interfaces/message_transfer_list.h"
#include "engine/dom/workers/message_channel.h"
#include "engine/dom/workers/message_port.h"

namespace engine {
namespace {

// Used for onmessage as well: whether an accessor can be written depends on the setter in its
// table entry, not on these flags.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The private keys under which a channel's script object keeps its ports' wrappers.
constexpr const char* kPortKeyNames[2] = {"MessageChannel#port1", "MessageChannel#port2"};

// The cast does not check the type itself. It relies on the signature given to DefineAccessors and
// DefineMethods, which ties each member to objects made from its own interface template.
template <typename T, typename Info>
T* Holder(const Info& info) {
  return static_cast<T*>(NativeOfWrapper(info.Holder()));
}

// --- MessageChannel ---

void ConstructChannel(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "MessageChannel", nullptr);
  // On false the constructor stops before any native channel is made.
  if (!BeginScriptConstructor(info, errors)) return;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  MessageChannel* channel = MessageChannel::Create(ResolveScriptContextOwner(context));
  v8::Local<v8::Object> holder = info.This();
  MessagePort* ports[2] = {channel->port1(), channel->port2()};
  for (int i = 0; i < 2; ++i) {
    // Both ports are wrapped at once and stored on the channel's script object. That keeps the
    // wrappers alive as long as the channel object, so properties a page sets on channel.port1 are
    // still there at the next read.
    v8::Local<v8::Value> wrapper = WrapNative(ports[i], context->Global(), isolate);
    KILN_CHECK(!wrapper.IsEmpty(), "a message port without a wrapper");
    KILN_CHECK(
        holder
            ->SetPrivate(context, CreateRegisteredPrivateSymbol(isolate, kPortKeyNames[i]), wrapper)
            .FromMaybe(false),
        "a channel could not keep its port");
  }
  // From here on NativeOfWrapper finds the channel from its script object, which the port getters
  // need when they have no kept wrapper.
  v8::Local<v8::Object> bound =
      AssociateWrapperWithNative(isolate, channel, &MessageChannel::kWrapperTypeRecord, holder);
  KILN_CHECK(NativeOfWrapper(bound) == channel, "a channel's object names another native");
  info.GetReturnValue().Set(bound);
}

template <int kIndex>
void PortGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // The port's wrapper in the constructing world is the one the channel keeps.
  v8::Local<v8::Value> kept =
      PrivatePropertyKey(CreateRegisteredPrivateSymbol(isolate, kPortKeyNames[kIndex]), isolate)
          .GetFrom(info.Holder());
  // The usual case for an object made by ConstructChannel. A channel object without the private
  // properties, such as a wrapper in another world, falls through and has the native port wrapped.
  if (!kept.IsEmpty()) {
    info.GetReturnValue().Set(kept);
    return;
  }
  MessageChannel* channel = Holder<MessageChannel>(info);
  MessagePort* port = kIndex == 0 ? channel->port1() : channel->port2();
  v8::Local<v8::Value> wrapper = WrapNative(port, info.Holder(), isolate);
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

const MemberEntry kChannelAccessors[] = {
    {"port1", &PortGetter<0>, nullptr, nullptr, nullptr, kReader},
    {"port2", &PortGetter<1>, nullptr, nullptr, nullptr, kReader},
};

void InstallChannel(v8::Isolate* isolate, const ScriptWorld& world,
                    v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "MessageChannel", {}, 2);
  // Makes `new MessageChannel()` reach ConstructChannel. InstallPort sets no such handler, since
  // script gets ports from a channel or a transfer.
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

// postMessage(message, transfer) and postMessage(message, {transfer}).
void PostMessageMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "MessagePort", "postMessage");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  std::vector<MessagePort*> ports;
  std::vector<v8::Local<v8::ArrayBuffer>> buffers;
  // With a single argument info[1] reads as undefined, which gives two empty lists and no error.
  if (!ReadMessageTransferList(isolate, info[1], &ports, &buffers, errors)) return;
  ScriptContextState* state = ScriptContextState::FromContext(isolate->GetCurrentContext());
  // The listed ports may also stand inside the value; the listed buffers are written into it as
  // copies.
  TransferableLists lists;
  // The order is kept, because WritePort stores a port as its index in this list. The same `ports`
  // go to PostMessage below, so index and port stay matched.
  lists.message_ports.assign(ports.begin(), ports.end());
  // Comes before the buffers are detached, as a detached buffer would have no contents left to
  // copy.
  PlainRefPointer<ClonedValueData> data = SerializeScriptValue(state, info[0], &lists, errors);
  if (!data) return;
  Holder<MessagePort>(info)->PostMessage(state, std::move(data), ports, errors);
  // Transferred buffers leave the poster only when nothing refused the message.
  if (errors.HadError()) return;
  // Detaching is the last step, so a message that failed to serialise or was refused leaves the
  // poster's buffers usable.
  for (v8::Local<v8::ArrayBuffer> buffer : buffers) buffer->Detach();
}

void StartMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Holder<MessagePort>(info)->Start();
}

void CloseMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Holder<MessagePort>(info)->Close();
}

void OnMessageGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  GetEventHandlerProperty(info, Holder<MessagePort>(info), "message");
}

// Setting a handler starts the port, as start() does.
void OnMessageSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (info.Length() < 1) return;
  MessagePort* port = Holder<MessagePort>(info);
  // The handler is stored before the port starts, so messages already waiting find it in place.
  SetEventHandlerProperty(info, port, "message");
  // Assigning null or another non-function does not start the port, nor does it stop one already
  // started.
  if (info[0]->IsFunction()) port->Start();
}

const MemberEntry kPortAccessors[] = {
    {"onmessage", &OnMessageGetter, &OnMessageSetter, nullptr, nullptr, kReader},
};
const MethodEntry kPortMethods[] = {
    {"postMessage", &PostMessageMethod, 1, kMethod},
    {"start", &StartMethod, 0, kMethod},
    {"close", &CloseMethod, 0, kMethod},
};

void InstallPort(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  // EventTarget's template is the parent, which gives ports addEventListener and its companions.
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

// --- Ports inside serialised values ---

bool WritePort(HostObjectWriter& out, WrappableObject* object) {
  // The port is matched by identity and written as a tag and its index. With the transfer list [a,
  // b], a message holding b gets the index 1. A port outside the list, or a write without any
  // list, ends in the DataCloneError below.
  if (const std::vector<WrappableObject*>* ports = out.message_ports()) {
    for (size_t i = 0; i < ports->size(); ++i) {
      if ((*ports)[i] != object) continue;
      out.WriteTag(kMessagePortTag);
      out.WriteUint32(static_cast<uint32_t>(i));
      return true;
    }
  }
  out.errors().ThrowDomException(kDataCloneErrorCode, kPortNotInTransferList);
  return false;
}

// The counterpart of WritePort: it turns the index back into a port from the receiving side's
// list. The unnamed argument is not needed, as this reader is registered for one tag only.
WrappableObject* ReadPort(HostObjectReader& in, uint8_t) {
  uint32_t index = 0;
  if (!in.ReadUint32(&index)) return nullptr;
  const std::vector<WrappableObject*>* ports = in.message_ports();
  // The index comes from the serialised data, so it is checked before use. With two ports, 0 and 1
  // are accepted and 2 gives null, as does a read without a list.
  if (ports == nullptr || index >= ports->size()) return nullptr;
  return (*ports)[index];
}

}  // namespace

// Sorts the transfer argument into ports and buffers, appending in list order. It stops at the
// first entry it cannot accept, raises an error naming that entry's index and answers false. The
// vectors may be partly filled by then, so the caller must not use them after false.
bool ReadMessageTransferList(v8::Isolate* isolate, v8::Local<v8::Value> argument,
                             std::vector<MessagePort*>* ports,
                             std::vector<v8::Local<v8::ArrayBuffer>>* buffers,
                             BindingErrorState& errors) {
  if (argument->IsNullOrUndefined()) return true;
  v8::Local<v8::Value> list = argument;
  // An array is the list itself. Another object is taken as options and its `transfer` member is
  // the list; a number or string is refused.
  if (!argument->IsArray()) {
    if (!argument->IsObject()) {
      errors.ThrowTypeError(ValueTypeMessage("StructuredSerializeOptions").c_str());
      return false;
    }
    v8::TryCatch try_catch(isolate);
    // Reading the member can run a page getter. What it throws is handed to `errors`, so
    // postMessage throws the same value.
    if (!argument.As<v8::Object>()
             ->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, "transfer"))
             .ToLocal(&list)) {
      errors.RethrowValue(try_catch.Exception());
      return false;
    }
    // Options without a `transfer` member transfer nothing, which is not an error.
    if (list->IsUndefined()) return true;
  }
  BufferVector<v8::Local<v8::Value>> entries;
  if (!ConvertScriptValueToSequenceInto<ScriptValueElement>(list, 2, isolate, errors, entries)) {
    return false;
  }
  EngineInstanceData* data = EngineInstanceData::From(isolate);
  for (uint32_t i = 0; i < entries.size(); ++i) {
    v8::Local<v8::Value> entry = entries[i];
    // Ports come first and leave the iteration by `continue`, as an accepted buffer does further
    // down. Whatever reaches the end of the loop body has raised an error.
    if (data->HasInstance(&MessagePort::kWrapperTypeRecord, entry)) {
      ports->push_back(static_cast<MessagePort*>(NativeOfWrapper(entry.As<v8::Object>())));
      continue;
    }
    if (entry->IsNullOrUndefined()) {
      errors.ThrowTypeError(
          TransferItemMessage(i, entry->IsNull() ? kTransferItemNull : kTransferItemUndefined)
              .c_str());
    } else if (entry->IsArrayBuffer()) {
      v8::Local<v8::ArrayBuffer> buffer = entry.As<v8::ArrayBuffer>();
      const char* fault = nullptr;
      // The comparison is by object identity. Listed buffers are detached only after posting, so
      // WasDetached could not reveal a repeat: in [port, buf, buf] the entry at index 2 is caught
      // here, after one port and one buffer were accepted.
      if (std::find(buffers->begin(), buffers->end(), buffer) != buffers->end()) {
        fault = kTransferBufferTwice;
      } else if (buffer->WasDetached()) {
        fault = kTransferBufferDetached;
      } else if (!buffer->IsDetachable()) {
        // Tested while the list is read, since postMessage detaches the buffers only once the
        // message has gone out, too late to refuse it.
        fault = kTransferBufferPinned;
      }
      if (fault == nullptr) {
        buffers->push_back(buffer);
        continue;
      }
      errors.ThrowDomException(kDataCloneErrorCode, TransferItemMessage(i, fault).c_str());
    } else if (entry->IsSharedArrayBuffer()) {
      errors.ThrowDomException(kDataCloneErrorCode,
                               TransferItemMessage(i, kTransferSharedBuffer).c_str());
    } else {
      errors.ThrowTypeError(TransferItemMessage(i, kTransferItemNotTransferable).c_str());
    }
    return false;
  }
  return true;
}

// The writer is found by the object's wrapper type and the reader by the tag WritePort writes, so
// a port needs both registrations to make the round trip.
void InstallMessagePortSerialization() {
  RegisterHostObjectWriter(&MessagePort::kWrapperTypeRecord, &WritePort);
  RegisterHostObjectReader(kMessagePortTag, &ReadPort);
}

// A namespace-scope const has internal linkage by default; declaring it extern first makes the
// definition below visible to other files.
extern const WrapperTypeRecordBinding kMessageChannelRecordBinding;
const WrapperTypeRecordBinding kMessageChannelRecordBinding(MessageChannel::kWrapperTypeRecord,
                                                            &ChannelTemplate);
// A started port may still dispatch to script (MessagePort::HasPendingActivity).
extern const WrapperTypeRecordBinding kMessagePortRecordBinding;
const WrapperTypeRecordBinding kMessagePortRecordBinding(MessagePort::kWrapperTypeRecord,
                                                         &PortTemplate);

}  // namespace engine
