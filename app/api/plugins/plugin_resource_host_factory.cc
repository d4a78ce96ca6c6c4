/*
 * Turns a plugin's create message into the matching resource host and answers its synchronous
 * requests for shared memory. The factory checks the instance, then the permission together with
 * the message type, and reads a payload only for menus and font files. The filter reads the
 * request, has the page host allocate, track and share the memory, and sends the reply itself. The
 * writer and reader of the serialized handle must keep the same field order, since the plugin's
 * side depends on it.
 */
#include "app/api/plugins/plugin_resource_host_factory.h"

#include <unistd.h>

#include "app/api/plugins/document_viewer_plugin_host.h"
#include "app/api/plugins/plugin_page_host.h"
#include "app/api/plugins/plugin_ui_hosts.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_stats.h"
#include "base/threads/task_context_scope.h"
#include "base/trace/trace_scope.h"
#include "runtime_base/ipc/message_dispatch.h"

namespace app {

namespace {

using runtime_base::kPluginPermissionDevice;
using runtime_base::kPluginPermissionPrivate;

// A descriptor cannot travel as a number, so the record holds its index among the message's
// attachments, or -1 when there is none. The index is the count before the descriptor is added:
// the first one gets 0.
void WriteHandleRecord(runtime_base::HostMessage* message,
                       const runtime_base::SharedMemoryHandleRecord& record) {
  int32_t index = -1;
  if (record.owned != 0 && record.handle >= 0) {
    index = static_cast<int32_t>(message->attachment_count());
    message->AddAttachment(static_cast<int>(record.handle));
  }
  message->WriteInt32(index);
  message->WriteInt32(record.process_id);
  message->WriteInt32(record.owned);
}

bool ReadHandleRecord(base::MessageReader* reader, const runtime_base::HostMessage& message,
                      runtime_base::SharedMemoryHandleRecord* record) {
  int32_t index = 0;
  int32_t owned = 0;
  if (!reader->NextInt32(&index) || !reader->NextInt32(&record->process_id) ||
      !reader->NextInt32(&owned)) {
    return false;
  }
  if (index >= 0) {
    // The index comes from the message, so one at or past the attachment count fails the read.
    // With one attachment only index 0 passes.
    if (static_cast<size_t>(index) >= message.attachment_count()) return false;
    record->handle = message.attachment(static_cast<size_t>(index));
  } else {
    record->handle = -1;
  }
  record->owned = owned != 0 ? 1 : 0;
  return true;
}

}  // namespace

// A type that the device switch does not know falls through to the later checks. That is how a
// font-file create is accepted under either permission.
std::unique_ptr<runtime_base::PluginResourceHost> PluginResourceHostFactory::CreateResourceHost(
    runtime_base::PluginMessageHost*, int32_t resource_id, int32_t instance,
    const runtime_base::HostMessage& nested) const {
  if (!host_->IsValidInstance(instance)) return nullptr;
  const bool device = host_->HasPermission(kPluginPermissionDevice);
  const bool private_bit = host_->HasPermission(kPluginPermissionPrivate);
  base::MessageReader reader(nested);
  if (device) {
    switch (nested.type()) {
      case PluginCreatePageMessage::kType:
        return std::make_unique<PluginPageHost>(host_, instance, resource_id);
      case PluginCreateFullscreenMessage::kType:
        return std::make_unique<PluginFullscreenHost>(host_, instance, resource_id);
      case PluginCreateMenuMessage::kType: {
        // The description belongs to this object, which is gone when the case returns, so the menu
        // host must not keep pointers into it.
        std::unique_ptr<PluginMenuData> menu = PluginMenuData::Read(&reader);
        if (menu == nullptr) return nullptr;
        return std::make_unique<PluginMenuHost>(host_, instance, resource_id, menu->description());
      }
      default:
        break;
    }
  }
  if ((device || private_bit) && nested.type() == PluginCreateFontFileMessage::kType) {
    PluginFontDescription font;
    int32_t charset = 0;
    if (!ReadPluginFont(&reader, &font) || !reader.NextInt32(&charset)) return nullptr;
    return std::make_unique<PluginFontFileHost>(host_, instance, resource_id, font,
                                                static_cast<uint32_t>(charset));
  }
  if (private_bit && nested.type() == PluginCreateDocumentViewerMessage::kType) {
    return std::make_unique<DocumentViewerPluginHost>(host_, instance, resource_id);
  }
  return nullptr;
}

bool PluginSharedMemoryFilter::OnMessageReceived(const runtime_base::HostMessage& message) {
  if (message.type() != kPluginCreateSharedMemoryType) return false;
  const base::CodeLocation location("PluginSharedMemoryFilter::OnCreateSharedMemory", __FILE__, 30,
                                    base::GetCallerAddress());
  base::TaskContextScope context(location.file_name());
  // Both scopes last until the return, so the statistics cover the whole dispatch, including the
  // sending of the reply.
  base::TaskStatsScope statistics(location, /*enabled=*/true);
  if (!DispatchCreateSharedMemory(message)) message.set_dispatch_error();
  return true;
}

// Returns whether the request could be read, not whether memory was given; a refused size is still
// a proper answer.
bool PluginSharedMemoryFilter::DispatchCreateSharedMemory(
    const runtime_base::HostMessage& message) {
  base::ScopedTraceEvent event(runtime_base::HostMessageTraceCategory(),
                               "PluginSharedMemoryFilter::CreateSharedMemory");
  std::unique_ptr<runtime_base::HostMessage> reply = runtime_base::MakeReply(message);
  base::MessageReader reader(message);
  int32_t instance = 0;
  int32_t size = 0;
  const bool read = reader.NextInt32(&instance) && reader.NextInt32(&size);
  if (!read) {
    // An unreadable request gets the flag and no payload.
    reply->set_flags(reply->flags() | runtime_base::kReplyErrorFlag);
  } else {
    int32_t host_id = -1;
    SerializedPluginHandle handle;
    // The size travels as a signed integer, so -1 arrives here as 4294967295, and the allocation
    // has to refuse it.
    OnCreateSharedMemory(instance, static_cast<uint32_t>(size), &host_id, &handle);
    reply->WriteInt32(host_id);
    WriteSerializedPluginHandle(reply.get(), handle);
  }
  // Sent on both paths, because the plugin is blocked until a reply arrives.
  sender_->Send(std::move(reply));
  return read;
}

void PluginSharedMemoryFilter::OnCreateSharedMemory(int32_t instance, uint32_t size,
                                                    int32_t* host_id,
                                                    SerializedPluginHandle* handle) {
  *handle = SerializedPluginHandle();
  *host_id = -1;
  // The region is a local, so the page keeps the memory through a second handle, shared to its own
  // process and given to the tracker. The plugin's handle is then made from that one.
  runtime_base::SharedMemoryRegion region = host_->AllocateSharedMemory(size);
  if (!region.is_valid()) return;
  runtime_base::SharedMemoryHandleRecord own;
  if (!runtime_base::ShareRegionToProcess(region, /*read_only=*/false, getpid(), &own)) return;
  *host_id = host_->TrackHostResource(instance, own, size);
  runtime_base::SharedMemoryHandleRecord shared;
  if (!host_->ShareHandleWithPlugin(own, &shared)) return;
  // Filled in only after the sharing has worked; on the earlier returns the caller keeps the empty
  // handle set at the top.
  handle->kind = 1;
  handle->handle = shared;
  handle->size = size;
}

void WriteSerializedPluginHandle(runtime_base::HostMessage* message,
                                 const SerializedPluginHandle& handle) {
  message->WriteInt32(handle.kind);
  WriteHandleRecord(message, handle.handle);
  message->WriteInt32(static_cast<int32_t>(handle.size));
  // The form has room for two records and shared memory uses one. The empty second must still be
  // written, because the reader fails without it; the whole form is eight integers.
  WriteHandleRecord(message, runtime_base::SharedMemoryHandleRecord());
}

bool ReadSerializedPluginHandle(base::MessageReader* reader,
                                const runtime_base::HostMessage& message,
                                SerializedPluginHandle* handle) {
  int32_t size = 0;
  // Reads in the order of the writer and stops at the first missing field, so after a false return
  // the handle may be partly filled.
  if (!reader->NextInt32(&handle->kind) || !ReadHandleRecord(reader, message, &handle->handle) ||
      !reader->NextInt32(&size) || !ReadHandleRecord(reader, message, &handle->second)) {
    return false;
  }
  handle->size = static_cast<uint32_t>(size);
  return true;
}

}  // namespace app
