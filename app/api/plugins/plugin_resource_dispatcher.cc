/*
 * Unpacks the envelopes a plugin sends, lets a resource host act on the nested message and sends
 * the outcome back as a reply. OnMessageReceived offers a message to the shared-memory filter
 * first and then picks a handler by type. The handlers meet in hosts_, which owns the hosts by
 * resource id: a create adds one, a call looks it up, a release destroys it. The Make functions
 * write the envelopes these handlers read, so the field order must change on both sides together.
 */
#include "app/api/plugins/plugin_resource_dispatcher.h"

#include <utility>

#include "base/process/logging.h"
#include "base/values/message_reader.h"

namespace app {

namespace {

// The block holds the nested message from its header to its end, which lets ReadNested rebuild it
// with type and routing id intact.
void WriteNested(runtime_base::HostMessage* envelope, const runtime_base::HostMessage& nested) {
  envelope->WriteBlock(nested.header(), static_cast<int32_t>(nested.total_size()));
}

// The nested message of an envelope; null when its bytes are not a whole message.
std::unique_ptr<runtime_base::HostMessage> ReadNested(base::MessageReader* reader) {
  const char* bytes = nullptr;
  int32_t length = 0;
  // The length is checked for a negative value before the cast to size_t, where -1 would turn into
  // a huge size.
  if (!reader->NextBlock(&bytes, &length) || length < 0) return nullptr;
  return runtime_base::HostMessage::FromUntrustedBytes(bytes, static_cast<size_t>(length));
}

}  // namespace

std::unique_ptr<runtime_base::HostMessage> MakePluginResourceCreate(
    int32_t resource_id, int32_t instance, int32_t sequence,
    const runtime_base::HostMessage& nested) {
  auto message = std::make_unique<runtime_base::HostMessage>(runtime_base::kControlRoutingId,
                                                             kPluginResourceCreateType);
  message->WriteInt32(resource_id);
  message->WriteInt32(instance);
  message->WriteInt32(sequence);
  WriteNested(message.get(), nested);
  return message;
}

std::unique_ptr<runtime_base::HostMessage> MakePluginResourceCall(
    int32_t resource_id, int32_t sequence, const runtime_base::HostMessage& nested) {
  auto message = std::make_unique<runtime_base::HostMessage>(runtime_base::kControlRoutingId,
                                                             kPluginResourceCallType);
  message->WriteInt32(resource_id);
  message->WriteInt32(sequence);
  WriteNested(message.get(), nested);
  return message;
}

std::unique_ptr<runtime_base::HostMessage> MakePluginResourceRelease(int32_t resource_id) {
  auto message = std::make_unique<runtime_base::HostMessage>(runtime_base::kControlRoutingId,
                                                             kPluginResourceReleaseType);
  message->WriteInt32(resource_id);
  return message;
}

PluginResourceDispatcher::PluginResourceDispatcher(runtime_base::PluginPageProcessHost* host,
                                                   runtime_base::HostMessageSender* plugin_channel)
    : host_(host),
      factory_(host),
      shared_memory_(host, plugin_channel) {}

// hosts_ is the last member declared, so the hosts are destroyed first, while the factory and the
// filter still exist. A host's destructor may still send replies, as PluginPageHost does for
// waiting navigations, so the page host must be alive here.
PluginResourceDispatcher::~PluginResourceDispatcher() = default;

bool PluginResourceDispatcher::OnMessageReceived(const runtime_base::HostMessage& message) {
  if (shared_memory_.OnMessageReceived(message)) return true;
  // Says whether the envelope could be read, not whether the request succeeded: a refused create
  // or a call to an unknown resource still counts as read, since it got its reply.
  bool read = false;
  switch (message.type()) {
    case kPluginResourceCreateType:
      read = OnCreate(message);
      break;
    case kPluginResourceCallType:
      read = OnCall(message);
      break;
    case kPluginResourceReleaseType:
      read = OnRelease(message);
      break;
    default:
      return false;
  }
  if (!read) {
    KILN_LOG(base::kLogError) << "a plugin sent a resource message of type 0x" << std::hex
                              << message.type() << " that does not read; dropped";
    message.set_dispatch_error();
  }
  // Also true for an unreadable envelope, because the type was one of ours and no other handler
  // should try it.
  return true;
}

// The pointer is borrowed from hosts_ and ends with the release of the resource or with the
// dispatcher; null for an unknown id.
runtime_base::PluginResourceHost* PluginResourceDispatcher::FindHost(int32_t resource_id) const {
  auto it = hosts_.find(resource_id);
  return it == hosts_.end() ? nullptr : it->second.get();
}

bool PluginResourceDispatcher::OnCreate(const runtime_base::HostMessage& message) {
  base::MessageReader reader(message);
  int32_t resource_id = 0, instance = 0, sequence = 0;
  if (!reader.NextInt32(&resource_id) || !reader.NextInt32(&instance) ||
      !reader.NextInt32(&sequence)) {
    return false;
  }
  std::unique_ptr<runtime_base::HostMessage> nested = ReadNested(&reader);
  if (nested == nullptr) return false;
  // Checked before the factory runs, so the host already using this id stays in place and keeps
  // its state.
  if (hosts_.count(resource_id) != 0) {
    KILN_LOG(base::kLogError) << "a plugin asked for resource " << resource_id << " again; refused";
    Reply(resource_id, sequence, runtime_base::kPluginResultFailed, nested->type(), nullptr);
    return true;
  }
  std::unique_ptr<runtime_base::PluginResourceHost> made =
      factory_.CreateResourceHost(host_->message_host(), resource_id, instance, *nested);
  // Worked out before the move below, which leaves made null and would turn a success into a
  // failure.
  const int32_t result =
      made != nullptr ? runtime_base::kPluginResultDone : runtime_base::kPluginResultFailed;
  // The host is entered before the reply is sent, so an id reported as made can already be found.
  // A failed create leaves the id free for another try.
  if (made != nullptr) hosts_[resource_id] = std::move(made);
  Reply(resource_id, sequence, result, nested->type(), nullptr);
  return true;
}

bool PluginResourceDispatcher::OnCall(const runtime_base::HostMessage& message) {
  base::MessageReader reader(message);
  int32_t resource_id = 0, sequence = 0;
  if (!reader.NextInt32(&resource_id) || !reader.NextInt32(&sequence)) return false;
  std::unique_ptr<runtime_base::HostMessage> nested = ReadNested(&reader);
  if (nested == nullptr) return false;
  runtime_base::PluginResourceHost* target = FindHost(resource_id);
  if (target == nullptr) {
    Reply(resource_id, sequence, runtime_base::kPluginResultFailed, nested->type(), nullptr);
    return true;
  }
  runtime_base::PluginResourceContext context(resource_id);
  const int32_t result = target->OnResourceMessageReceived(*nested, &context);
  // The host has taken over the answer and sends it with the params it kept; replying here too
  // would answer the call twice. Anything left in context.reply is dropped.
  if (result == runtime_base::kPluginResultLater) return true;
  Reply(resource_id, sequence, result, nested->type(), std::move(context.reply));
  return true;
}

bool PluginResourceDispatcher::OnRelease(const runtime_base::HostMessage& message) {
  base::MessageReader reader(message);
  int32_t resource_id = 0;
  if (!reader.NextInt32(&resource_id)) return false;
  // Erasing runs the host's destructor, which may send outstanding replies. An unknown id is
  // ignored, a release gets no reply, and the id can be created again afterwards.
  hosts_.erase(resource_id);
  return true;
}

void PluginResourceDispatcher::Reply(int32_t resource_id, int32_t sequence, int32_t result,
                                     uint32_t nested_type,
                                     std::unique_ptr<runtime_base::HostMessage> reply) {
  // The plugin gets a message of the type it sent even when there is nothing to carry, as with
  // failures and creates.
  if (reply == nullptr) {
    reply =
        std::make_unique<runtime_base::HostMessage>(runtime_base::kControlRoutingId, nested_type);
  }
  runtime_base::PluginReplyParams params;
  params.resource_id = resource_id;
  // The envelope carries the sequence as a signed number and the reply as an unsigned one. The
  // conversion keeps it distinct modulo 2^32, so -1 goes back as 4294967295.
  params.sequence = static_cast<uint32_t>(sequence);
  params.result = result;
  host_->message_host()->SendReply(params, std::move(reply));
}

}  // namespace app
